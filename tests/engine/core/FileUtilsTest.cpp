/*
 * Exercises the file helpers on a real disk: lookup through search paths, whole-file replacement,
 * removal of leftover temporaries, appending, size-limited reads and the choice of the user data
 * folder. Writes go through static functions that take a path. Lookup goes through one shared
 * instance whose root and search paths outlast a test, so the test that sets them resets it before
 * and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/FileUtils.h"
#include "support/TempDir.h"

using engine::FileUtils;

TEST(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    testsupport::TempDir root;
    FileUtils::createDirectories(root.file("iphone-hd"));
    FileUtils::createDirectories(root.file("Sound"));
    // The contents tell which folder won: a.txt is in both and must read "hd" because iphone-hd is
    // listed first, b.txt is found on the second try, and c.txt only in the root.
    std::ofstream(root.file("iphone-hd/a.txt")) << "hd";
    std::ofstream(root.file("Sound/a.txt")) << "sound";
    std::ofstream(root.file("Sound/b.txt")) << "b";
    std::ofstream(root.file("c.txt")) << "c";

    auto& fu = FileUtils::getInstance();
    fu.reset();
    fu.setResourceRoot(root.path());
    fu.setSearchPaths({"iphone-hd", "Sound"});
    EXPECT_EQ(fu.getStringFromFile("a.txt"), "hd");
    EXPECT_EQ(fu.getStringFromFile("b.txt"), "b");
    EXPECT_EQ(fu.getStringFromFile("c.txt"), "c");
    // A file that cannot be found reads as an empty string, just as an empty file would, so
    // callers need isFileExist to tell them apart.
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), "");
    EXPECT_FALSE(fu.isFileExist("missing.txt"));
    fu.reset();
}

TEST(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    std::string path = dir.file("save.bin");
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("old contents")));
    // The second text is shorter on purpose: written over the old bytes without replacing the
    // file, it would leave "new contents".
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("new")));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(path), "new");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A folder that does not exist: the write fails and says so.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.file("no/such/dir/x"), std::string("x")));
}

TEST(FileUtilsTest, AWriteNeverFollowsALinkPlantedAtItsTemporaryNameAndStaleOnesAreCleaned) {
    testsupport::TempDir data;
    testsupport::TempDir outside;
    const std::string target = outside.file("system-file");
    std::ofstream(target) << "keep";
    const std::string path = data.file("UserData.zqd");
    // Both links lead to the file outside, so a write that opened either name and followed it
    // would overwrite "keep".
    std::filesystem::create_symlink(target, path + ".tmp");
    std::filesystem::create_symlink(target, path + ".tmp-AAAAAA");
    std::ofstream(data.file("UserDefault.plist.tmp-q1w2e3")) << "half";  // left by a killed write
    std::ofstream(data.file("UserDefault.plist")) << "stays";

    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("new")));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(path), "new");
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(target), "keep");

    // The three are the two links and the half-written plist. Removing a link must take the link
    // itself and leave its target, which the last line checks.
    EXPECT_EQ(FileUtils::removeStaleTempFiles(data.path(), {"UserData.zqd", "UserDefault.plist"}), 3);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(data.path())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"UserData.zqd", "UserDefault.plist"}));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(target), "keep");
}

// A data folder may be a folder of the player's own: only the game's own temporary names go.
TEST(FileUtilsTest, OnlyTheTemporaryNamesOfTheGivenFilesAreRemoved) {
    testsupport::TempDir data;
    // A name goes when a listed name is followed by ".tmp", or by ".tmp-" and six characters, with
    // "-journal" allowed after them. So "a1b2c3" and "sqlite" match, while "toolong" has seven
    // characters and fails. The match starts at the first character, which spares
    // "xUserData.zqd.tmp".
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"UserData.zqd.tmp-a1b2c3", true},
        {"UserData.zqd.tmp", true},
        {"UserData.zqd.bak.tmp-linked", true},
        {"databaseName.db.bak.tmp-sqlite", true},
        {"databaseName.db.bak.tmp-sqlite-journal", true},
        {"draft.tmp", false},
        {"notes.txt.tmp-a1b2c3", false},
        {"UserData.zqd.tmp-toolong", false},
        {"UserData.zqd.tmp-", false},
        {"xUserData.zqd.tmp", false},
        {"UserData.zqd", false},
        {"UserData.zqd.damaged-20260101-000000", false},
    };
    for (const auto& c : cases) std::ofstream(data.file(c.name)) << "x";
    FileUtils::removeStaleTempFiles(data.path(), {"UserData.zqd", "UserData.zqd.bak", "databaseName.db.bak"});
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(data.file(c.name)), c.removed) << c.name;
}

TEST(FileUtilsTest, AppendingNeverFollowsALinkNorWritesAnythingButAFile) {
    testsupport::TempDir data;
    testsupport::TempDir outside;
    const std::string target = outside.file("notes");
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, data.file("linked.log"));
    // Nobody reads from this FIFO, so an ordinary blocking open for writing would hang the test
    // instead of returning false.
    ASSERT_EQ(::mkfifo(data.file("fifo.log").c_str(), 0644), 0);
    std::filesystem::create_directory(data.file("dir.log"));
    for (const char* name : {"linked.log", "fifo.log", "dir.log"}) {
        EXPECT_FALSE(FileUtils::appendToFile(data.file(name), "line\n")) << name;
    }
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(target), "keep");
    ASSERT_TRUE(FileUtils::appendToFile(data.file("plain.log"), "one\n"));
    ASSERT_TRUE(FileUtils::appendToFile(data.file("plain.log"), "two\n"));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(data.file("plain.log")), "one\ntwo\n");
}

TEST(FileUtilsTest, SavedFilesAreReadOnlyWhenTheyAreRegularFilesOfSaneSize) {
    testsupport::TempDir data;
    std::ofstream(data.file("file")) << "abc";
    ASSERT_EQ(::mkfifo(data.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(data.file("dir"));
    // The link leads to a good regular file, so NotAFile can only come from the link itself.
    std::filesystem::create_symlink(data.file("file"), data.file("link"));
    using Status = FileUtils::ReadStatus;
    const std::vector<std::pair<std::string, Status>> cases = {
        {"file", Status::Ok}, {"missing", Status::Missing}, {"fifo", Status::NotAFile},
        {"dir", Status::NotAFile}, {"link", Status::NotAFile},
    };
    for (const auto& [name, status] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileUtils::readSavedFile(data.file(name), 16).status, status);  // a FIFO never blocks
    }
    // The limit is inclusive: the file has 3 bytes, so a limit of 2 refuses it and a limit of 3
    // returns it whole.
    EXPECT_EQ(FileUtils::readSavedFile(data.file("file"), 2).status, Status::TooLarge);
    EXPECT_EQ(FileUtils::readSavedFile(data.file("file"), 3).bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again rather than left empty.
        if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(FileUtilsTest, TheUserDataFolderIsNamedByTheProgram) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // XDG_DATA_HOME comes first, an empty value counts as unset, then .local/share under HOME is
    // used. With neither variable, the result is a relative folder with "-data" added.
    for (const Case& c : {Case{"/x/data", "/home/p", "/x/data/some-game"}, Case{"", "/home/p", "/home/p/.local/share/some-game"},
                          Case{std::nullopt, "/home/p", "/home/p/.local/share/some-game"},
                          Case{std::nullopt, std::nullopt, "some-game-data"}}) {
        // Declared inside the loop, both guards restore the environment before the next case sets
        // its own.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(FileUtils::userDataFolder("some-game"), c.expected) << c.expected;
    }
}
