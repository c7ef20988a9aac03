// Settings and logs in the XDG folders: an older version's files are moved there once and nothing is
// lost, a relative XDG path is ignored, and a named data folder keeps everything in itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/SettingsFolders.h"
#include "engine/FileUtils.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// A file that is missing or cannot be opened reads as an empty string, so comparing with the
// expected text also shows that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the variables for one test and puts the old values back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied at once, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed, not set to an empty string, which is a
    // different state.
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class SettingsFoldersTest : public ::testing::Test {
protected:
    // The file utilities are shared by the whole process, so the paths set here are dropped before
    // the next test. This runs while the temporary folder still exists.
    void TearDown() override { FileUtils::getInstance().reset(); }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SettingsFoldersTest, OldFilesMoveOnceIntoTheXdgFoldersAndNothingIsOverwritten) {
    ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    ScopedEnv state("XDG_STATE_HOME", dir.file("state"));
    // Ends in a slash because file names are appended to it directly.
    const std::string data = dir.file("data") + "/";
    fs::create_directories(data);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the folders are chosen.
    std::ofstream(data + "UserDefault.plist") << "old store";
    std::ofstream(data + "UserDefault.plist.bak") << "old backup";
    std::ofstream(data + "window-settings.txt") << "fullscreen=1\n";
    std::ofstream(data + "host-services.log") << "old log\n";
    std::ofstream(data + "UserData.zqd") << "save";
    fs::create_directories(dir.file("config/nubo-connect"));
    // Puts a file of the same name at the destination, which is the one case where the old file
    // must not be moved.
    std::ofstream(dir.file("config/nubo-connect/window-settings.txt")) << "newer\n";

    // Must be set before choose, as this is the folder the old files are moved from.
    FileUtils::getInstance().setWritablePath(data);
    nubo::SettingsFolders::choose(false);
    EXPECT_EQ(FileUtils::getInstance().getSettingsPath(), dir.file("config/nubo-connect") + "/");
    EXPECT_EQ(FileUtils::getInstance().getStatePath(), dir.file("state/nubo-connect") + "/");
    EXPECT_EQ(slurp(dir.file("config/nubo-connect/UserDefault.plist")), "old store");
    EXPECT_EQ(slurp(dir.file("config/nubo-connect/UserDefault.plist.bak")), "old backup");
    EXPECT_EQ(slurp(dir.file("state/nubo-connect/host-services.log")), "old log\n");
    EXPECT_FALSE(fs::exists(data + "UserDefault.plist"));
    EXPECT_EQ(slurp(dir.file("config/nubo-connect/window-settings.txt")), "newer\n") << "the newer one stays";
    EXPECT_EQ(slurp(data + "window-settings.txt"), "fullscreen=1\n") << "and the old one is kept, not lost";
    EXPECT_EQ(slurp(data + "UserData.zqd"), "save") << "saves stay with the data";

    // A link is not a file the game made: it is left where it is.
    fs::create_symlink(data + "UserData.zqd", data + "host-services.log");
    // Clears the destination, so that an existing file there cannot be the reason the link stays
    // put.
    fs::remove(dir.file("state/nubo-connect/host-services.log"));
    nubo::SettingsFolders::choose(false);
    EXPECT_FALSE(fs::exists(dir.file("state/nubo-connect/host-services.log")));
}

TEST_F(SettingsFoldersTest, ARelativeXdgPathIsIgnoredAndANamedDataFolderKeepsEverything) {
    ScopedEnv home("HOME", dir.file("home"));
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    // An empty value counts as not set, so the state folder falls back to the one under HOME, just
    // as the relative paths do.
    ScopedEnv state("XDG_STATE_HOME", "");
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(FileUtils::userConfigFolder("nubo-connect"), dir.file("home/.config/nubo-connect"));
    EXPECT_EQ(FileUtils::userStateFolder("nubo-connect"), dir.file("home/.local/state/nubo-connect"));
    EXPECT_EQ(FileUtils::userDataFolder("nubo-connect"), dir.file("home/.local/share/nubo-connect"));

    FileUtils::getInstance().setWritablePath(dir.file("named"));
    nubo::SettingsFolders::choose(true);
    // The folder was named without a closing slash and comes back with one.
    EXPECT_EQ(FileUtils::getInstance().getSettingsPath(), dir.file("named") + "/");
    EXPECT_EQ(FileUtils::getInstance().getStatePath(), dir.file("named") + "/");
}
