/*
 * Runs the launcher headless inside the test process and judges it by its exit status, its PNG
 * shots, its log and the files in its data folder. options() builds the command line: it points
 * the run at temporary folders, a fixed time and a local port, then adds the flags of the single
 * test. The data folder test is the exception: it never calls run() and checks only which source
 * names the folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "app/GameLauncher.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"
#include "shell/ui/RateSystem.h"
#include "store/DataManager.h"
#include "store/UserData.h"
#include "support/LogCapture.h"
#include "support/ShellFixture.h"

using nubo::GameLauncher;
using nubo::LaunchOptions;

namespace {

class GameLauncherTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ::setenv("NUBO_RESOURCES_DIR", testsupport::resourcesDir().c_str(), 1);
    }
    // Undoes SetUp in reverse: the variable goes first, the fixture's own teardown comes last.
    void TearDown() override {
        ::unsetenv("NUBO_RESOURCES_DIR");
        ShellFixture::TearDown();
    }

    // The extra arguments follow the common ones. A command line that does not parse fails the
    // test with the parser's message, but default options still come back, because EXPECT does not
    // stop the caller.
    LaunchOptions options(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--data-dir", dataDir.file("game"), "--screenshots",
                                         shots.path(), "--now", "1700000000", "--gateway",
                                         "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort())};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        auto o = LaunchOptions::parse(args, error);
        EXPECT_TRUE(o) << error;
        return o ? *o : LaunchOptions{};
    }

    // Compares only the three letters after the signature's first byte. A missing file, or one
    // shorter than eight bytes, leaves the stream failed and so counts as no PNG.
    static bool isPng(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char head[8] = {};
        in.read(head, sizeof head);
        return in && std::string(head + 1, 3) == "PNG";
    }

    // The name is fixed, so a second call in one test overwrites the first script. The temporary
    // stream closes at the end of its statement, which puts the text on disk before the path is
    // returned.
    std::string script(const std::string& text) {
        const std::string path = dataDir.file("script.txt");
        std::ofstream(path) << text;
        return path;
    }

    testsupport::TempDir shots;
};

}  // namespace

TEST_F(GameLauncherTest, TheDataFolderIsTheOptionElseTheVariableElseTheUsersOwn) {
    const char* old = std::getenv("NUBO_DATA_DIR");
    // Copied at once, because setenv may invalidate the pointer from getenv; after that, old only
    // tells whether there was a value to restore.
    const std::string kept = old ? old : "";
    LaunchOptions named;
    named.dataDir = "/from/option";
    LaunchOptions none;

    ::setenv("NUBO_DATA_DIR", "/from/env", 1);
    EXPECT_EQ(GameLauncher::dataFolder(named), "/from/option");
    EXPECT_EQ(GameLauncher::dataFolder(none), "/from/env");
    EXPECT_EQ(GameLauncher::namedDataFolder(none), "/from/env");

    ::unsetenv("NUBO_DATA_DIR");
    EXPECT_EQ(GameLauncher::namedDataFolder(none), "");
    EXPECT_EQ(GameLauncher::dataFolder(none), engine::FileUtils::userDataFolder("nubo-connect"));
    if (old) ::setenv("NUBO_DATA_DIR", kept.c_str(), 1);
}

TEST_F(GameLauncherTest, ALevelFromTheCommandLineWithScriptedShots) {
    // The tap comes at frame 300 and the second shot at 330, which gives the popup 30 frames to
    // show.
    const int status =
        GameLauncher(options({"--level", "3", "--script", script("# the level, then its pause popup\n30 shot level\n300 tap 1086 590\n330 shot paused\n")}))
            .run();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(isPng(shots.file("level.png")));
    EXPECT_TRUE(isPng(shots.file("paused.png")));
    // The tap on the pause button changed the picture.
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(bytes(shots.file("level.png")), bytes(shots.file("paused.png")));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("game/databaseName.db")));
}

// A headless run has no screen to open a browser on: a link button logs the link instead.
TEST_F(GameLauncherTest, AHeadlessRunLogsLinksAndStartsNoProgram) {
    nubo::HostBridge::setCurrent(nullptr);  // the game's own desktop host
    testsupport::LogCapture log;
    EXPECT_EQ(GameLauncher(options({"--frames", "1"})).run(), 0);
    nubo::HostBridge::current()->callVoid(nubo::HostCalls::rateButton());
    EXPECT_TRUE(log.contains(std::string("headless run: the link is not opened: ") + nubo::GameSettings::STORE_PAGE_URL));
    EXPECT_FALSE(log.contains("could not open"));
    // Gives the fixture its own host back, since the current host is shared beyond this test.
    nubo::HostBridge::setCurrent(host);
}

TEST_F(GameLauncherTest, ABadScriptStopsBeforeTheGame) {
    testsupport::LogCapture log;
    // An unknown verb, a missing file and a folder all end with status 2, and the database that a
    // started game creates must not appear.
    EXPECT_EQ(GameLauncher(options({"--script", script("10 jump\n")})).run(), 2);
    EXPECT_EQ(GameLauncher(options({"--script", dataDir.file("none.txt")})).run(), 2);
    EXPECT_EQ(GameLauncher(options({"--script", dataDir.path()})).run(), 2) << "a folder is no script";
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("game/databaseName.db")));
}

TEST_F(GameLauncherTest, TheBotPlaysFromLaunchToTheWinScreen) {
    EXPECT_EQ(GameLauncher(options({"--autoplay"})).run(), 0);
    for (const char* name : {"1-loading", "2-home", "3-world-map", "4-level-1", "5-win"})
        EXPECT_TRUE(isPng(shots.file(std::string(name) + ".png"))) << name;

    // What the run saved is there for the next start: the next level, the stars, the counted start.
    resetGame();
    // Drops the values held in memory, so that the checks below read what the run wrote to its
    // folder.
    engine::UserDefault::getInstance().reset();
    engine::FileUtils::getInstance().setWritablePath(dataDir.file("game"));
    EXPECT_EQ(UserData::getLevel(0), 2);
    EXPECT_GT(DataManager::getInstance().getToltalStar(), 0);
    EXPECT_EQ(nubo::RateSystem::system()->getNumberPlay(), 1);
}

// A board the bot cannot clear in time (one frame a second leaves it a pair a second): the clock runs
// out, the bot turns the buy-time offer down and the run ends on its lose screen instead of waiting on
// the offer for ever.
TEST_F(GameLauncherTest, TheBotTurnsTheBuyTimeOfferDownAndEndsOnTheLoseScreen) {
    EXPECT_EQ(GameLauncher(options({"--autoplay", "--level", "40", "--dt", "1", "--frames", "3000"})).run(), 1);
    bool lost = false;
    // Only the ending is matched, as the number in front depends on how many shots the bot took
    // before.
    for (const auto& entry : std::filesystem::directory_iterator(shots.path()))
        lost = lost || entry.path().filename().string().ends_with("-lose.png");
    EXPECT_TRUE(lost);
}
