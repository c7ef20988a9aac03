/*
 * Runs the game's platform classes through a DesktopHost and checks where each request ends up.
 * Pages go to a launcher, which the fixture replaces with a lambda that stores the argument list,
 * so no browser starts. Video and login requests go to presenters when some are set, and game
 * services and analytics become lines in a log file. A temporary writable directory and a fixed
 * clock make that file's place and text predictable. Requests the desktop does not know are logged
 * and answered with false or 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "HostTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/TimeSource.h"
#include "host/AdmobSystem.h"
#include "host/ButtonPlatformSupport.h"
#include "host/DesktopHost.h"
#include "host/FBSystem.h"
#include "host/GameSettings.h"
#include "host/HostCalls.h"
#include "host/ServicesLog.h"
#include "host/VideoAds.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace nubo {
namespace {

using Argv = std::vector<std::string>;

// Reads the whole file in binary mode, so line ends are compared as written. A file that cannot be
// opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FakeVideo : public VideoPresenter {
public:
    bool isReady() override { return ready; }
    // Counts the attempt before answering, so a refused presentation is counted too.
    bool present() override {
        ++presented;
        return ready;
    }
    bool ready = true;
    int presented = 0;
};

class FakeLogin : public LoginPresenter {
public:
    void present() override { ++presented; }
    int presented = 0;
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().setWritablePath(dir.path());
        engine::TimeSource::setFixed(1700000000);
    }
    // The clock and the writable path are shared by the whole process. gtest runs this before the
    // members are destroyed, so the path is reset while dir still exists.
    void TearDown() override {
        engine::TimeSource::useRealTime();
        engine::FileUtils::getInstance().reset();
    }

    testsupport::TempDir dir;
    std::vector<Argv> launched;
    bool launchWorks = true;
    // The lambda uses launched and launchWorks through this, so both are declared before host:
    // they exist before it is built and outlive the fixture's reference to it.
    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>([this](const Argv& argv) {
        launched.push_back(argv);
        return launchWorks;
    });
    hosttest::ScopedHost scope{host};
};

TEST_F(DesktopHostTest, PagesOpenInTheBrowserAsTheOneArgumentOfXdgOpen) {
    ButtonPlatformSupport::showItuneApp("https://store.example/app?id=nubo&hl=vi");
    FBSystem::system()->showRate();
    ButtonPlatformSupport::showStore();
    ButtonPlatformSupport::showTwitter();
    // The page name is percent-encoded before it joins the prefix: the space becomes %20 and the
    // slash %2F, so the name stays a single path segment.
    FBSystem::system()->showPage("nubo page/1");
    // Two elements per launch: the link is one argument, and the & in the first one is passed on
    // untouched.
    EXPECT_EQ(launched, (std::vector<Argv>{
                            {"xdg-open", "https://store.example/app?id=nubo&hl=vi"},
                            {"xdg-open", GameSettings::STORE_PAGE_URL},
                            {"xdg-open", GameSettings::MORE_GAMES_URL},
                            {"xdg-open", GameSettings::OTHER_NETWORK_URL},
                            {"xdg-open", std::string(GameSettings::SOCIAL_PAGE_URL_PREFIX) + "nubo%20page%2F1"},
                        }));
}

TEST_F(DesktopHostTest, RefusedLinksNeverReachTheLauncher) {
    // The rows cover an empty link, schemes other than http, texts that xdg-open could take for
    // options, and web links holding shell characters or a space.
    for (const char* link : {"", "javascript:alert(1)", "file:///etc/passwd", "-flag", "--version",
                             "https://a.example/$(reboot)", "https://a.example/`id`", "https://a.example/x;id",
                             "https://a.example/a|b", "https://a.example/a b"}) {
        SCOPED_TRACE(link);
        // A new capture per link, so the message found below belongs to this link and not to an
        // earlier one.
        testsupport::LogCapture log;
        ButtonPlatformSupport::showItuneApp(link);
        EXPECT_TRUE(log.contains("link refused"));
    }
    // Checked once after the loop, since launched collects over all the links.
    EXPECT_TRUE(launched.empty());
}

TEST_F(DesktopHostTest, LauncherFailureIsReported) {
    launchWorks = false;
    testsupport::LogCapture log;
    EXPECT_FALSE(host->openInBrowser("https://a.example/"));
    EXPECT_TRUE(log.contains("could not open https://a.example/"));
    // The failed launch was tried once and not repeated.
    EXPECT_EQ(launched, (std::vector<Argv>{{"xdg-open", "https://a.example/"}}));
}

TEST_F(DesktopHostTest, NoBannerNoInterstitialAndNoVideoWithoutAPresenter) {
    AdmobSystem ads;
    EXPECT_FLOAT_EQ(ads.getHeightSmartBanner(), 0.0f);
    ads.showAdmob(2);
    // A turn count of 0 asks for an interstitial at once, so this call does reach the host.
    ads.showInterstitialAdWithTurn(0);
    EXPECT_FALSE(host->callBool(HostCalls::showInterstitials()));

    VideoAds videos;
    EXPECT_FALSE(videos.isVideoAdsExist());
    EXPECT_EQ(videos.getCampaign(), 1);
    // Capturing starts only here, so the message has to come from the showVideoAds call below.
    testsupport::LogCapture log;
    EXPECT_FALSE(host->callBool(HostCalls::showVideoAds()));
    EXPECT_TRUE(log.contains("no video"));
    EXPECT_TRUE(launched.empty());
}

TEST_F(DesktopHostTest, VideoAndLoginGoToTheirPresenters) {
    auto video = std::make_shared<FakeVideo>();
    auto login = std::make_shared<FakeLogin>();
    host->setVideoPresenter(video);
    host->setLoginPresenter(login);

    VideoAds videos;
    ASSERT_TRUE(videos.isVideoAdsExist());
    EXPECT_TRUE(videos.showVideoAds());
    EXPECT_EQ(video->presented, 1);
    // Readiness is asked of the presenter again on the next query, so a video that runs out is
    // noticed without setting the presenter anew.
    video->ready = false;
    EXPECT_FALSE(videos.isVideoAdsExist());

    host->callVoid(HostCalls::loginButton());
    EXPECT_EQ(login->presented, 1);
}

TEST_F(DesktopHostTest, LoginWithoutAFormIsOnlyLogged) {
    testsupport::LogCapture log;
    host->callVoid(HostCalls::loginButton());
    EXPECT_TRUE(log.contains("no login form"));
}

TEST_F(DesktopHostTest, GameServicesAndAnalyticsAreKeptInTheServicesLog) {
    ButtonPlatformSupport::unlockAchiement(0);
    ButtonPlatformSupport::showAllLeatherBoard();
    ButtonPlatformSupport::submitScore(70000, GameSettings::LEADERBOARD_NORMAL);
    ButtonPlatformSupport::trackScreen("PlayNormal");
    // The line break is turned into a space in the log, so one event cannot pass for two entries.
    ButtonPlatformSupport::trackEvent("item", "bomb\nforged line");
    FBSystem::system()->showShareOpenGraph("I got 70000 scores");
    EXPECT_EQ(readFile(dir.file(ServicesLog::FILE_NAME)),
              std::string("1700000000 achievement ") + GameSettings::ACHIEVEMENT_IDS[0] +
                  "\n"
                  "1700000000 leaderboards\n"
                  "1700000000 score 70000 " +
                  GameSettings::LEADERBOARD_NORMAL +
                  "\n"
                  "1700000000 screen PlayNormal\n"
                  "1700000000 event item / bomb forged line\n"
                  "1700000000 share I got 70000 scores\n");
    EXPECT_TRUE(launched.empty());
}

TEST_F(DesktopHostTest, ServicesLogStaysSmall) {
    ServicesLog log;
    const std::string line(1000, 'x');
    // With the stamp seen in the test above, a line takes 10 digits, a space, 1000 letters and a
    // line break, 1012 bytes. Seventy of them make 70840 bytes, enough to cross MAX_BYTES and
    // force a rotation.
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(log.append(line));
    // The full file is moved to the .1 name once it has reached the limit, and the current file
    // starts again below it.
    EXPECT_GE(readFile(dir.file("host-services.log.1")).size(), ServicesLog::MAX_BYTES);
    EXPECT_LT(readFile(dir.file(ServicesLog::FILE_NAME)).size(), ServicesLog::MAX_BYTES);
}

TEST_F(DesktopHostTest, TheServicesLogIsNeverWrittenThroughALink) {
    testsupport::TempDir outside;
    const std::string target = outside.file("player-notes");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, dir.file(ServicesLog::FILE_NAME));
    ServicesLog log;
    EXPECT_FALSE(log.append("score 10"));
    EXPECT_EQ(readFile(target), "keep");
    // A link at the rotated name is replaced as a name, never written through either.
    std::filesystem::remove(dir.file(ServicesLog::FILE_NAME));
    // remove() deleted the link and not its target, so appending works again and the rotation now
    // meets a link at the name it moves the full file to.
    std::filesystem::create_symlink(target, dir.file("host-services.log.1"));
    const std::string line(1000, 'x');
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(log.append(line));
    EXPECT_EQ(readFile(target), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("host-services.log.1")));
}

TEST_F(DesktopHostTest, CallsWithoutADesktopFormDoNothing) {
    testsupport::LogCapture log;
    host->callVoid({"some.Other", "thing", "()V", {}});
    EXPECT_FALSE(host->callBool({"some.Other", "thing", "()Z", {}}));
    // Unknown calls still need an answer: false for a bool and 0 for an int.
    EXPECT_EQ(host->callInt({"some.Other", "thing", "()I", {}}), 0);
    // A known method with another signature is not that method.
    host->callVoid({HostCalls::BUTTON_BRIDGE, "promoteClick", "()V", {}});
    EXPECT_TRUE(log.contains("nubo.connect.host.ButtonBridge.promoteClick ()V ignored"));
    EXPECT_TRUE(launched.empty());
}

}  // namespace

TEST_F(DesktopHostTest, TheLeaderboardsOpenWhatTheGameRegistered) {
    int opened = 0;
    DesktopHost::setLeaderboardOpener([&] { ++opened; });
    ButtonPlatformSupport::showAllLeatherBoard();
    EXPECT_EQ(opened, 1);
    // The opener is static and its lambda refers to the local counter, so it has to be taken off
    // before this function returns.
    DesktopHost::setLeaderboardOpener(nullptr);
    ButtonPlatformSupport::showAllLeatherBoard();  // only logged
    EXPECT_EQ(opened, 1);
}

}  // namespace nubo
