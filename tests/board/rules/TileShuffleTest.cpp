// The move search and the reshuffle on the grid model, including the boards no shuffle can mend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoardText.h"
#include "board/TileShuffle.h"
#include "support/LogCapture.h"

namespace {

using nubo::TileShuffle;
using nubo::TileSlot;
using Result = TileShuffle::Result;

// The tiles of a map in the board's list order: column by column, top to bottom.
std::vector<TileSlot> slotsOf(const NuboMap& map) {
    std::vector<TileSlot> slots;
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) {
            if (map.typeGrid(x, y) > 0) slots.push_back({map.typeGrid(x, y), {x, y}});
        }
    }
    return slots;
}

std::vector<int> sortedKinds(const std::vector<TileSlot>& slots) {
    std::vector<int> kinds;
    for (const TileSlot& s : slots) kinds.push_back(s.kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

void expectModelMatches(const std::vector<TileSlot>& slots, const NuboMap& map) {
    int tilesInModel = 0;
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) tilesInModel += map.typeGrid(x, y) > 0;
    }
    EXPECT_EQ(tilesInModel, static_cast<int>(slots.size()));
    for (const TileSlot& s : slots) EXPECT_EQ(map.typeGrid(s.cell.x, s.cell.y), s.kind);
}

TEST(TileShuffleTest, MoveSearchAnswersYesForTheLastPairAndStopsAtTheFirstJoin) {
    NuboMap map = boardtext::makeMap({"A#", "#B"});
    // Two tiles left of different kinds: still "a move", no pair is tested.
    EXPECT_TRUE(TileShuffle::anyMove({{1, {1, 1}}, {2, {2, 2}}}, map));
    NuboMap stuck = boardtext::makeMap({"CDEF", "GABH", "IBAJ", "KLMN"});
    EXPECT_FALSE(TileShuffle::anyMove(slotsOf(stuck), stuck));
    // Far apart, through the ring: still a move.
    NuboMap far = boardtext::makeMap({"A###", "####", "###A"});
    EXPECT_TRUE(TileShuffle::anyMove(slotsOf(far), far));
}

TEST(TileShuffleTest, ShuffleKeepsTheKindsAndEndsWithAMove) {
    for (long seed = 1; seed <= 40; ++seed) {
        nubo::RunRandom random(seed);
        // A full board with every pair boxed in by other kinds.
        NuboMap map = boardtext::makeMap({"CDEFGH", "DAIBJC", "EJBKAF", "GHIKLL"});
        std::vector<TileSlot> slots = slotsOf(map);
        const std::vector<int> before = sortedKinds(slots);
        ASSERT_EQ(TileShuffle::shuffleUntilMove(slots, map, random), Result::MoveFound);
        EXPECT_EQ(sortedKinds(slots), before);
        expectModelMatches(slots, map);
        EXPECT_TRUE(TileShuffle::anyMove(slots, map));
    }
}

TEST(TileShuffleTest, ExchangeTradesCellsInTheListAndTheModel) {
    NuboMap map = boardtext::makeMap({"Ab"});
    std::vector<TileSlot> slots = slotsOf(map);
    TileShuffle::exchange(slots, 0, 1, map);
    EXPECT_EQ(slots[0].cell, (MapPosition{2, 1}));
    EXPECT_EQ(slots[1].cell, (MapPosition{1, 1}));
    EXPECT_EQ(map.typeGrid(1, 1), 2);
    EXPECT_EQ(map.collisionGrid(1, 1), 2);  // the blocking value travels with its tile
    EXPECT_EQ(map.typeGrid(2, 1), 1);
    EXPECT_EQ(map.collisionGrid(2, 1), 1);
}

struct DegenerateCase {
    const char* name;
    std::vector<std::string> rows;
    Result result;
    bool cellsUnchanged;
};

class DegenerateShuffleTest : public testing::TestWithParam<DegenerateCase> {};

// Each of these would spin for ever if the shuffle only stopped once a move exists.
TEST_P(DegenerateShuffleTest, EndsAtOnce) {
    const DegenerateCase& c = GetParam();
    testsupport::LogCapture log;
    nubo::RunRandom random(5);
    NuboMap map = boardtext::makeMap(c.rows);
    std::vector<TileSlot> slots = slotsOf(map);
    const std::vector<TileSlot> before = slots;
    EXPECT_EQ(TileShuffle::shuffleUntilMove(slots, map, random), c.result);
    if (c.cellsUnchanged) {
        for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].cell, before[i].cell);
    }
    expectModelMatches(slots, map);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DegenerateShuffleTest,
    testing::Values(DegenerateCase{"NoTiles", {"..", ".."}, Result::MoveFound, true},
                    DegenerateCase{"OneTile", {"A.", ".."}, Result::MoveFound, true},
                    DegenerateCase{"LastPairOfOneKind", {"A.", ".A"}, Result::MoveFound, true},
                    DegenerateCase{"LastTwoOfDifferentKinds", {"A.", ".B"}, Result::MoveFound, true},
                    DegenerateCase{"AllOneKind", {"AAA", "A.A", "AAA"}, Result::MoveFound, true},
                    DegenerateCase{"NoKindTwice", {"ABC", "DEF", "GHI"}, Result::NoMovePossible, true}),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return std::string(info.param.name); });

// Tiles walled off from each other by blocking cells that hold no tile (and the ring blocked too):
// no arrangement joins anything, so the pass bound is what ends the shuffle.
TEST(TileShuffleTest, GivesUpAfterTheBoundWhenNoArrangementJoins) {
    testsupport::LogCapture log;
    nubo::RunRandom random(9);
    NuboMap map;
    map.initMap(7, 5);
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 5; ++y) map.addNubo(0, x, y, 1);
    }
    const std::vector<MapPosition> cells = {{1, 1}, {3, 1}, {5, 1}, {1, 3}, {3, 3}, {5, 3}};
    const std::vector<int> kinds = {1, 1, 2, 2, 3, 3};
    std::vector<TileSlot> slots;
    for (size_t i = 0; i < cells.size(); ++i) {
        map.addNubo(kinds[i], cells[i].x, cells[i].y, 1);
        slots.push_back({kinds[i], cells[i]});
    }
    EXPECT_EQ(TileShuffle::shuffleUntilMove(slots, map, random), Result::GaveUp);
    EXPECT_TRUE(log.contains("no move after")) << log.joined();
    expectModelMatches(slots, map);
}

}  // namespace
