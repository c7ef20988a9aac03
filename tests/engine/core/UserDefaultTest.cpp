/*
 * Checks the settings store, which holds its values in memory and writes them to a property list
 * on flush. A restart is played by opening a second store on the same path. A flush over an
 * existing file keeps that file as ".bak", and this copy is read when the main file is unusable.
 * The shared store takes its path from the writable directory of FileUtils, so the two must be set
 * up in that order.
 */
#include "engine/UserDefault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

// Directory iteration has no fixed order, so the names are sorted. Comparing the full list also
// catches stray temporaries and backups.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(UserDefaultTest, FlushedValuesSurviveARestartAndLeaveNoTemporary) {
    testsupport::TempDir dir;
    std::string path = dir.file("UserDefault.plist");
    {
        UserDefault store(path);
        EXPECT_EQ(store.getIntegerForKey("volume", 7), 7);
        store.setBoolForKey("rate_game_orvel_check", true);
        store.setIntegerForKey("DAILY_TIME_KEY", 1700000000);
        store.setIntegerForKey("negative", -3);
        store.setStringForKey("LAST_UPDATE_PROMOTE", "2024-01-02");
        store.setStringForKey("key with spaces é", "");
        ASSERT_TRUE(store.flush());
        // Set after the flush and lost with the store: the destructor does not save, so the
        // restarted store must give the default, 99.
        store.setIntegerForKey("never flushed", 1);
    }
    // The first flush has no earlier file to keep, so there is no backup yet.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"UserDefault.plist"});

    UserDefault restarted(path);
    EXPECT_TRUE(restarted.getBoolForKey("rate_game_orvel_check", false));
    EXPECT_EQ(restarted.getIntegerForKey("DAILY_TIME_KEY"), 1700000000);
    EXPECT_EQ(restarted.getIntegerForKey("negative"), -3);
    EXPECT_EQ(restarted.getStringForKey("LAST_UPDATE_PROMOTE"), "2024-01-02");
    // A stored empty string is a value, so the default must not replace it.
    EXPECT_EQ(restarted.getStringForKey("key with spaces é", "default"), "");
    EXPECT_EQ(restarted.getIntegerForKey("never flushed", 99), 99);
    EXPECT_EQ(restarted.getStringForKey("absent", "fallback"), "fallback");

    // Overwriting keeps the newest values, and the file it replaced as the backup.
    restarted.setIntegerForKey("DAILY_TIME_KEY", 5);
    ASSERT_TRUE(restarted.flush());
    // A fresh store reads from disk, so this checks the file and not the memory of "restarted".
    // The backup is a property list too and opens the same way.
    EXPECT_EQ(UserDefault(path).getIntegerForKey("DAILY_TIME_KEY"), 5);
    EXPECT_EQ(UserDefault(path + ".bak").getIntegerForKey("DAILY_TIME_KEY"), 1700000000);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.bak"}));
}

TEST(UserDefaultTest, FailedFlushKeepsChangesForTheNextTry) {
    testsupport::TempDir dir;
    // Only the name is made up here; the folder does not exist until later, which makes the first
    // flush fail.
    std::string folder = dir.file("later");
    UserDefault store(folder + "/UserDefault.plist");
    store.setIntegerForKey("volume", 3);
    {
        testsupport::LogCapture logs;
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(logs.contains("UserDefault.plist")) << logs.joined();
    }
    ASSERT_TRUE(FileUtils::createDirectories(folder));
    // Nothing is set between the two flushes, so the value is written only if the failed one left
    // it pending.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(UserDefault(folder + "/UserDefault.plist").getIntegerForKey("volume"), 3);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"UserDefault.plist"});
}

TEST(UserDefaultTest, ValuesOfOtherTypesConvertOrFallBack) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("UserDefault.plist")) << R"(<plist version="1.0"><dict>
        <key>asText</key><string>12</string>
        <key>asInt</key><integer>1</integer>
        <key>nested</key><dict><key>a</key><integer>1</integer></dict>
    </dict></plist>)";
    UserDefault store(dir.file("UserDefault.plist"));
    EXPECT_EQ(store.getIntegerForKey("asText"), 12);
    EXPECT_TRUE(store.getBoolForKey("asInt"));
    EXPECT_EQ(store.getStringForKey("asInt"), "1");
    // A dict has no meaning as a number or as text, so the caller's default comes back.
    EXPECT_EQ(store.getIntegerForKey("nested", -1), -1);
    EXPECT_EQ(store.getStringForKey("nested", "d"), "d");
}

TEST(UserDefaultTest, TheGamesStoreLivesInTheWritableDirectory) {
    testsupport::TempDir first;
    testsupport::TempDir second;
    auto& fu = FileUtils::getInstance();
    auto& store = UserDefault::getInstance();

    // The path must be set before the reset, since the reset is what makes the store follow it.
    fu.setWritablePath(first.path());
    store.reset();
    store.setStringForKey("volume", "0.5");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.getFilePath(), first.file("UserDefault.plist"));
    EXPECT_TRUE(std::filesystem::exists(first.file("UserDefault.plist")));

    // After a reset the store follows the writable directory and forgets what it held.
    fu.setWritablePath(second.path());
    store.reset();
    EXPECT_EQ(store.getStringForKey("volume", "none"), "none");
    EXPECT_EQ(store.getFilePath(), second.file("UserDefault.plist"));

    // Going back to the first folder finds the value again: a reset drops what is in memory and
    // leaves the file alone.
    fu.setWritablePath(first.path());
    store.reset();
    EXPECT_EQ(store.getStringForKey("volume"), "0.5");

    // Both singletons outlive this test but its folders do not, so neither may keep pointing at
    // them.
    store.reset();
    fu.reset();
}

TEST(UserDefaultTest, ADamagedFileIsKeptAsideAndItsPreviousCopyRead) {
    // Growing the file to 2 MB pads it with zero bytes. The FIFO has no writer, so a plain
    // blocking open for reading would hang on it.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
        {"cut short", [](auto& p) { std::filesystem::resize_file(p, 40); }},
        {"not XML", [](auto& p) { std::ofstream(p, std::ios::trunc) << "\x01\x02garbage"; }},
        {"a list, not a dict",
         [](auto& p) { std::ofstream(p, std::ios::trunc) << "<plist version=\"1.0\"><array/></plist>"; }},
        {"2 MB", [](auto& p) { std::filesystem::resize_file(p, size_t{2} << 20); }},
        {"a directory", [](auto& p) { std::filesystem::remove(p), std::filesystem::create_directory(p); }},
        {"a FIFO", [](auto& p) { std::filesystem::remove(p), ::mkfifo(p.c_str(), 0644); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        testsupport::TempDir dir;
        const std::string path = dir.file("UserDefault.plist");
        {
            UserDefault store(path);
            store.setIntegerForKey("DAILY_TIME_KEY", 1700000000);
            ASSERT_TRUE(store.flush());
            // The second flush is needed to create the backup, which then holds the first state:
            // DAILY_TIME_KEY without "volume". That is why only DAILY_TIME_KEY is checked after
            // the damage.
            store.setIntegerForKey("volume", 1);
            ASSERT_TRUE(store.flush());
        }
        damage(path);
        testsupport::LogCapture logs;
        UserDefault restarted(path);
        EXPECT_EQ(restarted.getIntegerForKey("DAILY_TIME_KEY"), 1700000000) << "no second gift the same day";
        EXPECT_TRUE(logs.contains("UserDefault.plist cannot be used")) << logs.joined();
        EXPECT_EQ(UserDefault(path).getIntegerForKey("DAILY_TIME_KEY"), 1700000000) << "written back whole";
        size_t kept = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            kept += e.path().filename().string().find(".damaged-") != std::string::npos;
        // Two stores have opened the path since the damage, yet one file was set aside, so the
        // second found nothing more to move.
        EXPECT_EQ(kept, 1u);
    }
}
