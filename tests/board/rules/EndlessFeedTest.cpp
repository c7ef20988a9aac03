// Endless mode's feeding pace, its 90-second ramp and where added tiles go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BoardText.h"
#include "board/EndlessFeed.h"

namespace {

using nubo::EndlessFeed;

// One row of the pace table: with this many tiles on this area, waitTime must return exactly wait.
struct WaitCase {
    int tiles;
    int area;
    float feedInterval;
    float wait;
};

// The divisions drop the remainder, and each limit already belongs to the slower pace: 13 tiles
// wait 0.5 s, but 14 wait 1.0 s. The feed interval caps the wait, so 40 tiles wait 3.0 s at
// interval 5 but 2.0 s at interval 2. An area of zero gives the full interval.
TEST(EndlessFeedTest, WaitShortensAsTheBoardEmpties) {
    // A 13 x 8 board: A / 7 = 14, A / 6 = 17, A / 5 = 20, A / 4 = 26, A / 3 = 34, A / 2 = 52.
    const std::vector<WaitCase> cases = {
        {0, 104, 5.0f, 0.5f},  {12, 104, 5.0f, 0.5f}, {13, 104, 5.0f, 0.5f}, {14, 104, 5.0f, 1.0f},
        {17, 104, 5.0f, 1.5f}, {20, 104, 5.0f, 2.0f}, {26, 104, 5.0f, 2.5f}, {40, 104, 5.0f, 3.0f},
        {52, 104, 5.0f, 5.0f}, {60, 104, 5.0f, 5.0f}, {40, 104, 2.0f, 2.0f}, {60, 104, 3.0f, 3.0f},
        {0, 0, 5.0f, 5.0f},
    };
    for (const WaitCase& c : cases) {
        EXPECT_EQ(EndlessFeed::waitTime(c.tiles, c.area, c.feedInterval), c.wait)
            << c.tiles << " tiles of " << c.area << ", interval " << c.feedInterval;
    }
}

// dt is a power of two, so the timers add up exactly.
constexpr float kStep = 0.125f;

// The tile count stays fixed for the whole run, so additions do not change the pace. kinds is
// passed on by reference because step raises it at a ramp.
int additionsOver(EndlessFeed& feed, float seconds, int tiles, int area, int& kinds) {
    int added = 0;
    for (float t = 0; t < seconds; t += kStep) added += feed.step(kStep, tiles, area, kinds);
    return added;
}

// The waits are 0.5, 3 and 5 seconds, which give 60, 10 and 6 additions in 30 seconds. The run
// ends well before the first ramp at 90 seconds.
TEST(EndlessFeedTest, PaceFollowsTheTileCount) {
    struct PaceCase {
        int tiles;
        int additionsIn30s;
    };
    for (const PaceCase& c : std::vector<PaceCase>{{12, 60}, {40, 10}, {60, 6}}) {
        EndlessFeed feed;
        int kinds = 20;
        EXPECT_EQ(additionsOver(feed, 30.0f, c.tiles, 104, kinds), c.additionsIn30s) << c.tiles << " tiles";
    }
}

// One ramp takes the interval to 4 and the kinds from 20 to 25. At 270 seconds they stand at 2 and
// 30, and the last 180 seconds show that neither goes further.
TEST(EndlessFeedTest, RampQuickensTheSlowestPaceAndAddsKinds) {
    EndlessFeed feed;
    int kinds = 20;
    additionsOver(feed, 90.0f, 60, 104, kinds);
    EXPECT_EQ(feed.feedInterval, 4.0f);
    EXPECT_EQ(kinds, 25);
    additionsOver(feed, 180.0f, 60, 104, kinds);
    EXPECT_EQ(feed.feedInterval, 2.0f);
    EXPECT_EQ(kinds, 30);
    additionsOver(feed, 180.0f, 60, 104, kinds);
    EXPECT_EQ(feed.feedInterval, 2.0f);
    EXPECT_EQ(kinds, 30);
}

// 4.875 seconds are 39 steps, one short of the 5-second wait. Without the restart the next step
// would add a tile; with it, another 39 steps pass before the fortieth adds one.
TEST(EndlessFeedTest, RemovalRestartsTheWholeWait) {
    EndlessFeed feed;
    int kinds = 20;
    EXPECT_EQ(additionsOver(feed, 4.875f, 60, 104, kinds), 0);
    feed.restartWait();
    EXPECT_EQ(additionsOver(feed, 4.875f, 60, 104, kinds), 0);
    EXPECT_EQ(additionsOver(feed, 0.125f, 60, 104, kinds), 1);
}

struct PickCase {
    const char* name;
    std::vector<std::string> rows;
    size_t added;
};

class PickAdditionsTest : public testing::TestWithParam<PickCase> {};

TEST_P(PickAdditionsTest, FillsEmptyCellsOnlyWithKindsInPlay) {
    const PickCase& c = GetParam();
    const NuboMap map = boardtext::makeMap(c.rows);
    const int columns = map.width() - 2;
    const int rows = map.height() - 2;
    // The choice is random, so the rules are checked over many seeds; a fixed seed lets a failing
    // round be repeated.
    for (long seed = 0; seed < 50; ++seed) {
        nubo::RunRandom random(seed);
        const auto added = EndlessFeed::pickAdditions(map, columns, rows, 7, random);
        ASSERT_EQ(added.size(), c.added);
        for (const auto& a : added) {
            EXPECT_GE(a.kind, 1);
            EXPECT_LE(a.kind, 7);
            EXPECT_EQ(map.typeGrid(a.cell.x, a.cell.y), 0);
            EXPECT_TRUE(a.cell.x >= 1 && a.cell.x <= columns && a.cell.y >= 1 && a.cell.y <= rows);
        }
        // Both cells are picked before either is filled in the map, so the map alone cannot keep
        // them apart.
        if (added.size() == 2) {
            EXPECT_FALSE(added[0].cell == added[1].cell);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, PickAdditionsTest,
                         testing::Values(PickCase{"Full", {"AB", "CD"}, 0}, PickCase{"OneEmptyCell", {"AB", "C."}, 1},
                                         PickCase{"TwoEmptyCells", {"A.", "C."}, 2},
                                         PickCase{"Empty", {"...", "..."}, 2}),
                         [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// Kind 0 means an empty cell, so a count of zero kinds has to be raised to one.
TEST(PickAdditionsTest, NoKindsInPlayStillAddsKindOne) {
    const NuboMap map = boardtext::makeMap({".."});
    nubo::RunRandom random(1);
    for (const auto& a : EndlessFeed::pickAdditions(map, 2, 1, 0, random)) EXPECT_EQ(a.kind, 1);
}

}  // namespace
