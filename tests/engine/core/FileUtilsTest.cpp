#include <gtest/gtest.h>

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
    EXPECT_EQ(fu.getStringFromFile("missing.txt"), "");
    EXPECT_FALSE(fu.isFileExist("missing.txt"));
    fu.reset();
}

TEST(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    std::string path = dir.file("save.bin");
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("old contents")));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, std::string("new")));
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(path), "new");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // A folder that does not exist: the write fails and says so.
    EXPECT_FALSE(FileUtils::writeFileAtomically(dir.file("no/such/dir/x"), std::string("x")));
}

namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(FileUtilsTest, TheUserDataFolderIsNamedByTheProgram) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    for (const Case& c : {Case{"/x/data", "/home/p", "/x/data/some-game"}, Case{"", "/home/p", "/home/p/.local/share/some-game"},
                          Case{std::nullopt, "/home/p", "/home/p/.local/share/some-game"},
                          Case{std::nullopt, std::nullopt, "some-game-data"}}) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(FileUtils::userDataFolder("some-game"), c.expected) << c.expected;
    }
}
