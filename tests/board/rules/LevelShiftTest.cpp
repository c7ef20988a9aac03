// Shift rules of every level type on small drawn boards, and their invariants on random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BoardText.h"
#include "board/LevelShift.h"

namespace {

using nubo::LevelShift;

// A drawing with the two removed cells marked '1' (first) and '2' (second); they are empty in the map.
struct Removal {
    NuboMap map;
    MapPosition first;
    MapPosition second;
};

// Takes the rows by value because it overwrites the markers with '.', which makeMap needs: it
// throws on digits. The markers may stand in any order, so the first removed cell can lie below or
// to the right of the second.
Removal removal(std::vector<std::string> rows) {
    Removal r;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            char& c = rows[y][x];
            // The ring shifts drawing indexes by one, so the top left character is cell (1, 1).
            const MapPosition cell{static_cast<int>(x) + 1, static_cast<int>(y) + 1};
            if (c == '1') r.first = cell;
            if (c == '2') r.second = cell;
            if (c == '1' || c == '2') c = '.';
        }
    }
    r.map = boardtext::makeMap(rows);
    return r;
}

// Moves every tile by the grid along the type's axis and draws the result (letters by kind).
std::vector<std::string> shifted(const NuboMap& map, const LevelShift::Grid& grid, int type) {
    const int columns = map.width() - 2;
    const int rows = map.height() - 2;
    // Tiles are read from the map and drawn on a fresh board, so a moved tile cannot hide one that
    // has yet to be read.
    std::vector<std::string> out(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) {
            const int kind = map.typeGrid(x, y);
            if (kind == 0) continue;
            // The sign gives the direction: positive is down or right, negative is up or left.
            const int d = grid.at(x, y);
            const int nx = LevelShift::isVertical(type) ? x : x + d;
            const int ny = LevelShift::isVertical(type) ? y + d : y;
            // Subtracting one takes the ring off again. Letters come out in upper case whatever
            // the blocking value, so the expected drawings use capitals only.
            out[static_cast<size_t>(ny - 1)][static_cast<size_t>(nx - 1)] = static_cast<char>('A' + kind - 1);
        }
    }
    return out;
}

struct ShiftCase {
    const char* name;
    int type;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

class LevelShiftTest : public testing::TestWithParam<ShiftCase> {};

// The plan is made on a map where both removed cells are already empty, with their positions
// passed separately; that is how it can tell them from older gaps.
TEST_P(LevelShiftTest, MovesTilesIntoTheGaps) {
    const ShiftCase& c = GetParam();
    const Removal r = removal(c.before);
    const LevelShift::Grid grid = LevelShift::plan(c.type, r.map, r.first, r.second);
    EXPECT_EQ(shifted(r.map, grid, c.type), c.after);
}

// A shift counts the removed cells ahead of a tile and does not close older gaps. In "AB1C" moving
// right, A and B each go one column and C, already past the gap, stays: ".ABC". In the column A,
// empty, removed, B, the A drops only from row 1 to row 2, so the older gap moves up to row 1 with
// the new one closed.
INSTANTIATE_TEST_SUITE_P(
    Types, LevelShiftTest,
    testing::Values(
        ShiftCase{"StillMovesNothing", 1, {"A1B", "C2D"}, {"A.B", "C.D"}},
        ShiftCase{"UnknownTypeMovesNothing", 9, {"A1B"}, {"A.B"}},
        // Rows 3 and 5 of one column removed: rows 1 and 2 drop two rows, row 4 one row.
        ShiftCase{"DownCountsBothGapsOfAColumn", 2, {"A", "B", "1", "C", "2"}, {".", ".", "A", "B", "C"}},
        ShiftCase{"DownInTwoColumns", 2, {"AB", "C2", "1D"}, {"..", "AB", "CD"}},
        ShiftCase{"DownCarriesAnEmptyCellAlong", 2, {"A", ".", "1", "B"}, {".", "A", ".", "B"}},
        ShiftCase{"UpCountsBothGapsOfAColumn", 3, {"2", "A", "1", "B", "C"}, {"A", "B", "C", ".", "."}},
        ShiftCase{"RightFillsFromTheLeft", 4, {"AB1C"}, {".ABC"}},
        ShiftCase{"RightWithNothingToTheLeft", 4, {"1AB", "CD2"}, {".AB", ".CD"}},
        ShiftCase{"LeftFillsFromTheRight", 5, {"A1BC", "D2E."}, {"ABC.", "DE.."}},
        // 8 columns: width 10, middle column 5. Column 2 pulls 3 and 4 left; column 6 pulls 5 right.
        ShiftCase{"SplitAwayFromTheMiddle", 6, {"A1CDE2GH"}, {"ACD..EGH"}},
        ShiftCase{"SplitTwoGapsInOneHalf", 6, {"1B2DEFGH"}, {"BD..EFGH"}},
        // Column 3 pushes 1 and 2 right; column 6 pulls 7 and 8 left.
        ShiftCase{"GatherTowardTheMiddle", 7, {"AB1DE2GH"}, {".ABDEGH."}}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// The remainder 0 stands for type 8: level 85 is 10 * 8 + 5 and gives type 5, while 160 divides
// evenly and gives 8.
TEST(LevelShiftTypeTest, LevelNumberModEightWithZeroAsEight) {
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {7, 7}, {8, 8}, {9, 1}, {16, 8}, {85, 5}, {160, 8}};
    for (auto [level, type] : cases) EXPECT_EQ(LevelShift::typeForLevel(level), type) << "level " << level;
}

// Every type on random boards: tiles stay inside the dealt area, never share a cell, and keep their
// order along the axis they move on.
TEST(LevelShiftInvariantTest, NeverIntoTheRingOrOntoAnotherTile) {
    // The fixed seed makes the round number in a failure message enough to find the board again.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        // Boards run from 2 x 2 to 14 x 9 cells.
        const int columns = 2 + static_cast<int>(rng() % 13);
        const int rows = 2 + static_cast<int>(rng() % 8);
        NuboMap map;
        map.initMap(columns + 2, rows + 2);
        std::vector<MapPosition> tiles;
        for (int x = 1; x <= columns; ++x) {
            for (int y = 1; y <= rows; ++y) {
                // About a quarter of the cells stay empty, so the plans also meet gaps that the
                // removal did not make.
                if (rng() % 4 == 0) continue;
                map.addNubo(1 + static_cast<int>(rng() % 5), x, y, 1);
                tiles.push_back({x, y});
            }
        }
        if (tiles.size() < 2) continue;
        // After the shuffle the first two tiles are a random pair in random order, and their kinds
        // need not match. They are erased from the list below because they no longer take part in
        // the move.
        std::shuffle(tiles.begin(), tiles.end(), rng);
        const MapPosition first = tiles[0];
        const MapPosition second = tiles[1];
        map.removeNubo(first.x, first.y);
        map.removeNubo(second.x, second.y);
        tiles.erase(tiles.begin(), tiles.begin() + 2);
        // The targets are only computed and the map is left as it is, so all eight types plan from
        // the same board.
        for (int type = 1; type <= 8; ++type) {
            const LevelShift::Grid grid = LevelShift::plan(type, map, first, second);
            std::vector<std::vector<int>> taken(static_cast<size_t>(columns + 2), std::vector<int>(static_cast<size_t>(rows + 2), 0));
            for (const MapPosition& t : tiles) {
                const int d = grid.at(t.x, t.y);
                const MapPosition to = LevelShift::isVertical(type) ? MapPosition{t.x, t.y + d} : MapPosition{t.x + d, t.y};
                // This has to stop the test before the target is used as an index into taken.
                ASSERT_TRUE(to.x >= 1 && to.x <= columns && to.y >= 1 && to.y <= rows)
                    << "type " << type << " round " << round << " moves (" << t.x << ", " << t.y << ") into the ring";
                // Counts arrivals per cell, so a second tile landing on the same cell makes the
                // count 2.
                ASSERT_EQ(++taken[static_cast<size_t>(to.x)][static_cast<size_t>(to.y)], 1)
                    << "type " << type << " round " << round << " puts two tiles in one cell";
            }
            for (const MapPosition& a : tiles) {
                for (const MapPosition& b : tiles) {
                    const bool sameLine = LevelShift::isVertical(type) ? a.x == b.x : a.y == b.y;
                    const int along = LevelShift::isVertical(type) ? b.y - a.y : b.x - a.x;
                    // Keeps just the pairs where b lies ahead of a on the same line, which drops a
                    // tile paired with itself and takes each pair once.
                    if (!sameLine || along <= 0) continue;
                    // The new distance is the old one plus the difference of the shifts: tiles at
                    // 2 and 5 with shifts 2 and 0 end 3 + 0 - 2 = 1 apart. Zero or less would mean
                    // they met or passed each other.
                    const int moved = along + grid.at(b.x, b.y) - grid.at(a.x, a.y);
                    EXPECT_GT(moved, 0) << "type " << type << " swaps the order of two tiles";
                }
            }
            // These two types move nothing and plan an empty grid, yet the checks above have
            // already called at() on it, so at() must answer for an empty grid too.
            if (type == 1 || type == 8) {
                EXPECT_TRUE(grid.empty());
            }
        }
    }
}

// One random stream runs through all rounds, so each round tests the limits with new draws.
TEST(LevelShiftFlipTest, TurnsAtMostTwoOfFewerThanTenTilesAndAtMostFive) {
    nubo::RunRandom random(3);
    for (int round = 0; round < 200; ++round) {
        const std::vector<size_t> few = LevelShift::pickFaceDown(std::vector<bool>(8, true), random);
        EXPECT_LE(few.size(), 2u);
        const std::vector<size_t> many = LevelShift::pickFaceDown(std::vector<bool>(30, true), random);
        EXPECT_LE(many.size(), 5u);
    }
}

// Three of the twelve tiles are face down, so exactly nine numbers may be drawn. Drawing for a
// face-down tile would shift every later choice.
TEST(LevelShiftFlipTest, OneDrawPerFaceUpTileAndOnlyFaceUpTilesChosen) {
    std::vector<bool> faceUp(12, true);
    faceUp[0] = faceUp[5] = faceUp[11] = false;
    nubo::RunRandom random(42);
    const std::vector<size_t> chosen = LevelShift::pickFaceDown(faceUp, random);
    // The tenth number of the stream; it differs from the reference below if the pick drew too
    // many or too few.
    const long next = random.next();
    // The board's stream is lrand48's own sequence after srand48 with the same seed.
    srand48(42);
    std::vector<size_t> expected;
    for (size_t i = 0; i < faceUp.size(); ++i) {
        if (!faceUp[i]) continue;
        // The draw stands before the size check so that a tile still uses up its number once five
        // are chosen. Swapping the two conditions would break the one-draw-per-tile rule.
        if (lrand48() % 5 == 4 && expected.size() < 5) expected.push_back(i);
    }
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(next, lrand48());
}

}  // namespace
