/*
 * Checks how the gateway address is chosen and cleaned up, and that the game service ids are well
 * formed. A value set by option wins over the NUBO_GATEWAY variable, which wins over the built-in
 * default. Option and variable both belong to the process, so the fixture clears them around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "host/GameSettings.h"

namespace nubo {
namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    // A variable inherited from the shell that runs the tests would hide the default.
    void SetUp() override { ::unsetenv("NUBO_GATEWAY"); }
    void TearDown() override {
        ::unsetenv("NUBO_GATEWAY");
        GameSettings::setGatewayBase("");
    }
};

TEST_F(GameSettingsTest, GatewayBaseComesFromTheOptionThenTheEnvironmentThenTheDefault) {
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "http://127.0.0.1:8320");
    ::setenv("NUBO_GATEWAY", "http://127.0.0.1:9001/", 1);
    // The trailing slash is dropped, so a path can be appended with its own.
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "http://127.0.0.1:9001");
    EXPECT_TRUE(GameSettings::setGatewayBase("https://gateway.example"));
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "https://gateway.example");
    EXPECT_TRUE(GameSettings::setGatewayBase(""));
    // With the option withdrawn the variable counts again.
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "http://127.0.0.1:9001");
    ::setenv("NUBO_GATEWAY", "file:///etc/x", 1);
    // A variable that is refused is passed over like one that is not set.
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "http://127.0.0.1:8320");
}

TEST_F(GameSettingsTest, OnlyHttpAddressesAreTakenAsTheGateway) {
    struct Case {
        const char* given;
        const char* normalised;  // "" when refused
    };
    // The scheme matches in either case and keeps its spelling, trailing slashes go, and an inner
    // path stays. Refused are other or absent schemes, an empty host, a query, a fragment, a user
    // name and a space.
    for (const Case& c : {Case{"http://127.0.0.1:8765", "http://127.0.0.1:8765"}, Case{"HTTP://localhost//", "HTTP://localhost"},
                          Case{"http://[::1]:80/base/", "http://[::1]:80/base"}, Case{"ftp://127.0.0.1", ""},
                          Case{"127.0.0.1:8765", ""}, Case{"http://", ""}, Case{"http:///x", ""}, Case{"http://:80", ""},
                          Case{"http://a.example/?x=1", ""}, Case{"http://a.example/#f", ""},
                          Case{"http://user@a.example", ""}, Case{"http://a .example", ""}}) {
        EXPECT_EQ(GameSettings::normaliseGatewayBase(c.given), c.normalised) << c.given;
    }
    ASSERT_TRUE(GameSettings::setGatewayBase("http://127.0.0.1:9002"));
    EXPECT_FALSE(GameSettings::setGatewayBase("javascript:alert(1)"));
    // The refused address left the earlier one in place.
    EXPECT_EQ(GameSettings::GATEWAY_BASE(), "http://127.0.0.1:9002");
}

TEST_F(GameSettingsTest, GameServicesIdsAreDistinctEighteenCharacterIds) {
    std::set<std::string> seen;
    for (const char* id : GameSettings::ACHIEVEMENT_IDS) seen.insert(id);
    seen.insert(GameSettings::LEADERBOARD_NORMAL);
    seen.insert(GameSettings::LEADERBOARD_ENDLESS);
    // 19 achievements and 2 leaderboards; a single duplicate would leave 20 in the set.
    EXPECT_EQ(seen.size(), 21u);
    for (const std::string& id : seen) EXPECT_EQ(id.size(), 18u) << id;
    EXPECT_STREQ(GameSettings::leaderboardId(0), GameSettings::LEADERBOARD_NORMAL);
    EXPECT_STREQ(GameSettings::leaderboardId(1), GameSettings::LEADERBOARD_ENDLESS);
}

}  // namespace
}  // namespace nubo
