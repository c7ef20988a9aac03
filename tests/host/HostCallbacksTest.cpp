#include <gtest/gtest.h>

#include <optional>

#include "HostTestSupport.h"
#include "engine/NotificationCenter.h"
#include "host/HostCallbacks.h"
#include "host/VideoAds.h"

namespace nubo {
namespace {

struct Login {
    int code;
    std::optional<std::string> username;  // nullopt: the handler got null
    std::optional<std::string> password;
    bool operator==(const Login&) const = default;
};

class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostCallbacks::setLoginHandler([this](int code, const char* user, const char* pass) {
            logins.push_back({code, user ? std::optional<std::string>(user) : std::nullopt,
                              pass ? std::optional<std::string>(pass) : std::nullopt});
        });
    }
    void TearDown() override {
        HostCallbacks::setLoginHandler(nullptr);
        VideoAds::system()->setRewardWallet(nullptr);
        engine::NotificationCenter::getInstance().removeAllObservers(this);
    }

    std::vector<Login> logins;
};

TEST_F(HostCallbacksTest, LoginAnswerIsPassedOnAndThePasswordNeverLogged) {
    hosttest::LogCapture log;
    HostCallbacks::nativeOnLogin(1, "an", "s3cret-pw");
    HostCallbacks::nativeOnLogin(2, nullptr, nullptr);
    HostCallbacks::nativeOnLogin(0, "typed", "s3cret-pw");  // cancelled: texts not read
    HostCallbacks::nativeOnLogin(-1, "typed", "s3cret-pw");
    EXPECT_EQ(logins, (std::vector<Login>{{1, "an", "s3cret-pw"}, {2, "", ""}, {0, std::nullopt, std::nullopt},
                                          {-1, std::nullopt, std::nullopt}}));
    EXPECT_TRUE(log.lines.empty());
    HostCallbacks::setLoginHandler(nullptr);
    HostCallbacks::nativeOnLogin(1, "an", "s3cret-pw");
    // Only the code is told: neither the name nor the password.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"login answer with code 1 dropped: no account service listens"}));
}

TEST_F(HostCallbacksTest, ShareCompleteIsLoggedWithItsCode) {
    hosttest::LogCapture log;
    HostCallbacks::nativeShareDialogComplete(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"code = 3"}));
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
    EXPECT_EQ(wallet->live, 5);
}

}  // namespace
}  // namespace nubo
