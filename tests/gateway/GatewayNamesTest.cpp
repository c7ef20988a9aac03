// The daily lists' gameIDs: one spelling per day, and nothing else taken for one.
#include "protocol/GatewayNames.h"

#include <gtest/gtest.h>

namespace names = nubo::gateway::names;

// dailyGameDay must give back the day dailyGame wrote, 20448 for NuboDaily-20448. Were
// NuboDaily-020448 accepted too, one day could have two lists.
TEST(GatewayNamesTest, DailyGameRoundTripsAndRefusesOtherSpellings) {
    EXPECT_EQ(names::dailyGame(20448), "NuboDaily-20448");
    EXPECT_EQ(names::dailyGame(0), "NuboDaily-0");
    EXPECT_EQ(names::dailyGameDay(names::dailyGame(20448)), 20448);
    EXPECT_EQ(names::dailyGameDay("NuboDaily-0"), 0);
    for (const char* id : {"NuboDaily-", "NuboDaily-020448", "NuboDaily--1", "NuboDaily-+1", "NuboDaily-12a",
                           "NuboDaily-1 ", "nubodaily-1", "NuboDaily-1234567890", "NuboNewNormal", ""}) {
        // Tested with has_value because day 0 is a valid answer.
        EXPECT_FALSE(names::dailyGameDay(id).has_value()) << id;
        EXPECT_FALSE(names::isDailyGame(id)) << id;
    }
    // A well-formed daily gameID is still not a score game.
    EXPECT_FALSE(names::isScoreGame("NuboDaily-1"));
}
