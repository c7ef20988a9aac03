// The level loop's arithmetic: the bar and its markers, stars, the time bonus, the endless clock and
// the achievement thresholds.
#include <gtest/gtest.h>

#include <cmath>

#include "play/PlayRules.h"

namespace {

using nubo::PlayRules;
using Markers = PlayRules::StarMarkers;

// The two marker limits differ in kind: 50 % still keeps the 3-star marker, while 30 % has already
// lost the 2-star one. nextafter gives the closest float on the other side of a limit, so changing
// >= to > or back fails here. Stars are one plus the markers still lit, never below 1.
TEST(PlayRulesTest, MarkersAndStarsAtTheBarsEdges) {
    struct Case {
        float percent;
        Markers markers;
        int stars;
    };
    const Case cases[] = {
        {100.0f, {true, true}, 3},
        {50.0f, {true, true}, 3},
        {std::nextafter(50.0f, 0.0f), {true, false}, 2},
        {std::nextafter(30.0f, 100.0f), {true, false}, 2},
        {30.0f, {false, false}, 1},
        {0.0f, {false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(PlayRules::starMarkersAt(c.percent), c.markers);
        EXPECT_EQ(PlayRules::starsFor(PlayRules::starMarkersAt(c.percent)), c.stars);
    }
}

TEST(PlayRulesTest, TheBarStaysWithinItsRange) {
    // 37.5 s of 75 s is 50 %. Values outside 0 to 100 are clamped, and a limit of 0 gives 0
    // instead of a division by zero.
    EXPECT_FLOAT_EQ(PlayRules::timeBarPercent(37.5f, 75), 50.0f);
    EXPECT_FLOAT_EQ(PlayRules::timeBarPercent(100.0f, 75), 100.0f);  // the clock item may pass the limit
    EXPECT_FLOAT_EQ(PlayRules::timeBarPercent(-0.5f, 75), 0.0f);
    EXPECT_FLOAT_EQ(PlayRules::timeBarPercent(10.0f, 0), 0.0f);
}

// Bonus seconds drop the fraction and never go below zero. The two delays fit 1.05 s plus 0.05 s a
// bonus second: 1.05 + 12 * 0.05 = 1.65.
TEST(PlayRulesTest, TimeBonusCountsWholeSecondsAndItsWinDelay) {
    EXPECT_EQ(PlayRules::bonusSeconds(12.9f), 12);
    EXPECT_NEAR(PlayRules::winDelay(12), 1.65f, 1e-5f);
    EXPECT_EQ(PlayRules::bonusSeconds(0.99f), 0);
    EXPECT_EQ(PlayRules::bonusSeconds(-0.01f), 0);
    EXPECT_NEAR(PlayRules::winDelay(0), 1.05f, 1e-5f);
}

TEST(PlayRulesTest, EndlessPairsGrowTheClockAndTheBarsLength) {
    float timeLeft = 47.0f;
    int timeLimit = 50;
    PlayRules::addEndlessPairTime(timeLeft, timeLimit);
    EXPECT_FLOAT_EQ(timeLeft, 49.0f);
    EXPECT_EQ(timeLimit, 50);
    // 49 + 2 + 2 = 53 passes the limit of 50, which is then raised to 53.
    PlayRules::addEndlessPairTime(timeLeft, timeLimit);
    PlayRules::addEndlessPairTime(timeLeft, timeLimit);
    EXPECT_FLOAT_EQ(timeLeft, 53.0f);
    EXPECT_EQ(timeLimit, 53);
    timeLeft = 52.5f;
    // 52.5 + 2 = 54.5, cut to a whole limit of 54.
    PlayRules::addEndlessPairTime(timeLeft, timeLimit);
    EXPECT_EQ(timeLimit, 54);  // truncated, so the bar shows a little over 100 % of it: held at 100
}

// A threshold counts as reached at its exact score, and lower ones stay in the list, in ascending
// order.
TEST(PlayRulesTest, AchievementsUnlockAtTheirThresholds) {
    EXPECT_TRUE(PlayRules::achievementsReached(9'999).empty());
    EXPECT_EQ(PlayRules::achievementsReached(10'000), std::vector<int>({0}));
    EXPECT_EQ(PlayRules::achievementsReached(149'999), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(PlayRules::achievementsReached(5'000'000), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
