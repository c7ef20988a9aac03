/*
 * Calls the entry points through which the host reports back and checks where the answers go. A
 * login answer reaches the registered handler, a finished share is only logged, and a video reward
 * passes through VideoAds to the wallet and to observers. Handler, wallet and observers are shared
 * by the process, so TearDown takes them off again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HostTestSupport.h"
#include "engine/NotificationCenter.h"
#include "host/HostCallbacks.h"
#include "host/VideoAds.h"
#include "support/LogCapture.h"

namespace nubo {
namespace {

using hosttest::Login;

class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        hosttest::recordLogins(logins);
    }
    void TearDown() override {
        // Removed here because the handler records into a member of this fixture, which is about
        // to be destroyed.
        HostCallbacks::setLoginHandler(nullptr);
        hosttest::restoreGameWallet();
        engine::NotificationCenter::getInstance().removeAllObservers(this);
    }

    std::vector<Login> logins;
};

TEST_F(HostCallbacksTest, LoginAnswerIsPassedOnAndThePasswordNeverLogged) {
    testsupport::LogCapture log;
    HostCallbacks::nativeOnLogin(1, "an", "s3cret-pw");
    // Null texts arrive as empty strings when the code is positive. For 0 and -1 they arrive as
    // absent values, so the handler can tell the two apart.
    HostCallbacks::nativeOnLogin(2, nullptr, nullptr);
    HostCallbacks::nativeOnLogin(0, "typed", "s3cret-pw");  // cancelled: texts not read
    HostCallbacks::nativeOnLogin(-1, "typed", "s3cret-pw");
    EXPECT_EQ(logins, (std::vector<Login>{{1, "an", "s3cret-pw"}, {2, "", ""}, {0, std::nullopt, std::nullopt},
                                          {-1, std::nullopt, std::nullopt}}));
    // Four answers were handled without a single line in the log.
    EXPECT_TRUE(log.lines().empty());
    HostCallbacks::setLoginHandler(nullptr);
    HostCallbacks::nativeOnLogin(1, "an", "s3cret-pw");
    // Only the code is told: neither the name nor the password.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"login answer with code 1 dropped: no account service listens"}));
}

TEST_F(HostCallbacksTest, ShareCompleteIsLoggedWithItsCode) {
    testsupport::LogCapture log;
    HostCallbacks::nativeShareDialogComplete(3);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"code = 3"}));
}

TEST_F(HostCallbacksTest, RewardCallbackRunsTheGamesVideoReward) {
    auto wallet = std::make_shared<hosttest::MemoryWallet>(4);
    VideoAds::system()->setRewardWallet(wallet);
    std::vector<bool> flags;
    engine::NotificationCenter::getInstance().addObserver(this, "EVENT_REWARD_WATCH_VIDEO",
                                                          [&](const engine::Value& v) { flags.push_back(v.asBool()); });
    HostCallbacks::rewardWatchVideo(true);
    HostCallbacks::rewardWatchVideo(false);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    // The wallet starts at 4 and only the true answer adds a life, though both answers were
    // announced to the observer.
    EXPECT_EQ(wallet->live, 5);
}

}  // namespace
}  // namespace nubo
