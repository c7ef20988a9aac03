// The connection finder on small drawn boards, and against a brute-force path search on random ones.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "BoardText.h"
#include "board/NuboMap.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

// Stands outside the unnamed namespace, next to MapPosition's own, because GoogleTest finds
// PrintTo through the namespace of the argument. Failed comparisons then show coordinates instead
// of raw bytes.
void PrintTo(const MapPosition& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using boardtext::cellsOf;
using boardtext::makeMap;

// The tests keep their own statement of the rule, so the reference searches do not lean on
// check_notcolision_nubo, which is itself under test.
bool passableValue(int value) { return value == 0 || value == 2; }

// After a successful search pathCount is the index of the last point, hence the extra one: a
// straight join has count 1 and two points, a join with two corners has count 3 and four points.
std::vector<MapPosition> recordedPath(const NuboMap& map) {
    const auto& points = map.pathPoints();
    return {points.begin(), points.begin() + map.pathCount() + 1};
}

// The recorded path runs from first to second in pathKind - 1 axis-parallel segments, turns at every
// inner point, and crosses only passable cells inside the grid.
void expectSoundPath(const NuboMap& map, const MapPosition& first, const MapPosition& second) {
    // A failed ASSERT leaves only this helper, but it does so before a bad count can be used to
    // slice the points.
    ASSERT_GE(map.pathKind(), 2);
    ASSERT_LE(map.pathKind(), 4);
    ASSERT_EQ(map.pathCount(), map.pathKind() - 1);
    const std::vector<MapPosition> path = recordedPath(map);
    EXPECT_EQ(path.front(), first);
    EXPECT_EQ(path.back(), second);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const MapPosition& from = path[i];
        const MapPosition& to = path[i + 1];
        // Exactly one coordinate may stay the same. Both equal would be a segment of no length,
        // neither equal a diagonal one.
        ASSERT_TRUE((from.x == to.x) != (from.y == to.y)) << "segment " << i << " is not axis-parallel";
        if (i > 0) {
            const bool wasHorizontal = path[i - 1].y == from.y;
            // Two segments in the same direction would be one straight run recorded with a
            // needless point, and pathKind would then be too high.
            EXPECT_NE(wasHorizontal, from.y == to.y) << "no turn at point " << i;
        }
        const int dx = (to.x > from.x) - (to.x < from.x);
        const int dy = (to.y > from.y) - (to.y < from.y);
        // Every cell after the start of the segment up to its end, except the second tile itself.
        for (MapPosition c{from.x + dx, from.y + dy};; c.x += dx, c.y += dy) {
            // The second tile normally blocks, so the walk has to end before its cell is tested.
            if (c == second) break;
            ASSERT_TRUE(c.x >= 0 && c.x < map.width() && c.y >= 0 && c.y < map.height());
            EXPECT_TRUE(passableValue(map.collisionGrid(c.x, c.y)))
                << "path crosses blocking cell (" << c.x << ", " << c.y << ")";
            // Comes after the check, because a corner is a cell the path crosses and must be
            // passable like the others.
            if (c == to) break;
        }
    }
}

// A failed search still rewrites the record: kind 1 and the first tile as the single point. Points
// left from an earlier path may lie behind it and are not looked at.
void expectNoPath(const NuboMap& map, const MapPosition& first) {
    EXPECT_EQ(map.pathKind(), 1);
    EXPECT_EQ(map.pathCount(), 1);
    EXPECT_EQ(map.pathPoints()[0], first);
}

struct JoinCase {
    const char* name;
    std::vector<std::string> rows;  // the two 'A' tiles are the pair
    int pathKind;                   // 1: not joinable
    std::vector<MapPosition> path;  // from the first 'A' in reading order (the later one if laterFirst)
    bool laterFirst = false;
};

// The list is a local static, so it is built on the first call and the returned reference stays
// valid for the whole run. In RingRowNeedsBothColumnsClear the left tile can only go up and the
// right one only down, so no ring row serves both. In NoPathLeavesTheGrid a way round through the
// ring exists, but from (1, 1) over (1, 0), (3, 0) and (3, 2) to (2, 2) it takes four segments,
// one more than allowed.
const std::vector<JoinCase>& joinCases() {
    static const std::vector<JoinCase> cases = {
        {"NeighboursInARow", {"AA"}, 2, {{1, 1}, {2, 1}}},
        {"NeighboursInAColumn", {"A", "A"}, 2, {{1, 1}, {1, 2}}},
        {"RowWithEmptyCellsBetween", {"#A..A#"}, 2, {{2, 1}, {5, 1}}},
        {"ColumnWithEmptyCellsBetween", {"#", "A", ".", ".", "A"}, 2, {{1, 2}, {1, 5}}},
        {"StraightOverPassableTile", {"A+A"}, 2, {{1, 1}, {3, 1}}},
        {"CornerInFirstRowTriedFirst", {"A.", "#A"}, 3, {{1, 1}, {2, 1}, {2, 2}}},
        {"CornerInFirstColumnWhenRowBlocked", {"A#", ".A"}, 3, {{1, 1}, {1, 2}, {2, 2}}},
        {"CornerOnPassableTile", {"A+", "#A"}, 3, {{1, 1}, {2, 1}, {2, 2}}},
        {"CornerWhenFirstIsTheLowerTile", {"#A", "A."}, 3, {{1, 2}, {2, 2}, {2, 1}}, true},
        {"BlockerBetweenGivesUBelow", {"A#A", "..."}, 4, {{1, 1}, {1, 2}, {3, 2}, {3, 1}}},
        {"NearestRowBelowFirst", {"A#A", "...", "..."}, 4, {{1, 1}, {1, 2}, {3, 2}, {3, 1}}},
        {"FartherRowWhenNearerIsCut", {"A#A", ".#.", "..."}, 4, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
        {"UThroughTopRingRow", {"A#A", "###"}, 4, {{1, 1}, {1, 0}, {3, 0}, {3, 1}}},
        {"UThroughBottomRingRow", {"###", "A#A"}, 4, {{1, 2}, {1, 3}, {3, 3}, {3, 2}}},
        {"RowEndsThroughRingRowZero", {".##.", "A##A", "####"}, 4, {{1, 2}, {1, 0}, {4, 0}, {4, 2}}},
        {"RowEndsThroughBottomRingRow", {"####", "A##A", ".##."}, 4, {{1, 2}, {1, 4}, {4, 4}, {4, 2}}},
        {"RingRowNeedsBothColumnsClear", {".###", "A##A", "###."}, 1, {}},
        {"ColumnEndsThroughRingColumnZero", {"A#", "##", "A#"}, 4, {{1, 1}, {0, 1}, {0, 3}, {1, 3}}},
        {"WalkAndSegmentsCrossPassableTiles", {"A#A", "+#+", "..."}, 4, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
        {"WalkStopsAtFirstBlockingTile", {"####", "A#..", "###A", "####"}, 1, {}},
        {"FullBoardInnerTilesInARow", {"#####", "#A#A#", "#####"}, 1, {}},
        {"FullBoardInnerDiagonalNeighbours", {"####", "#A##", "##A#", "####"}, 1, {}},
        {"NoPathLeavesTheGrid", {"A#", "#A"}, 1, {}},
    };
    return cases;
}

// Each test starts from a freshly built map and the pair of 'A' cells, so a test may edit the map
// without touching the others.
class NuboMapJoinTest : public testing::TestWithParam<JoinCase> {
protected:
    void SetUp() override {
        const JoinCase& c = GetParam();
        map = makeMap(c.rows);
        const std::vector<MapPosition> pair = cellsOf(c.rows, 'A');
        // Guards the indexing below and catches a case whose drawing does not hold exactly two 'A'
        // tiles.
        ASSERT_EQ(pair.size(), 2u);
        // cellsOf returns reading order, so the swap makes the lower or right tile the start of
        // the search.
        first = pair[c.laterFirst ? 1 : 0];
        second = pair[c.laterFirst ? 0 : 1];
    }

    NuboMap map;
    MapPosition first;
    MapPosition second;
};

TEST_P(NuboMapJoinTest, FindsTheExpectedPath) {
    const JoinCase& c = GetParam();
    const bool joinable = c.pathKind != 1;
    // Stops here on a wrong answer, since the record checks below only make sense for the expected
    // outcome.
    ASSERT_EQ(map.testGeneral(first, second), joinable);
    EXPECT_EQ(map.pathKind(), c.pathKind);
    if (joinable) {
        EXPECT_EQ(recordedPath(map), c.path);
        // Checks the path against the map as well, so a wrong path written into the case table
        // does not pass unnoticed.
        expectSoundPath(map, first, second);
    } else {
        expectNoPath(map, first);
    }
}

// Whether two tiles join must not depend on their order, but the search walks out from the tile it
// gets first and may settle on other corners. Hence the path is only checked for soundness and not
// compared with the table.
TEST_P(NuboMapJoinTest, OtherOrderJoinsAlike) {
    const bool joinable = GetParam().pathKind != 1;
    ASSERT_EQ(map.testGeneral(second, first), joinable);
    if (joinable) {
        expectSoundPath(map, second, first);
    } else {
        expectNoPath(map, second);
    }
}

TEST_P(NuboMapJoinTest, DifferentKindsNeverJoin) {
    // Writes kind 2 over the second tile and keeps its blocking value, so every way between the
    // two stays as it was and only the kinds can be the reason for refusal.
    map.addNubo(2, second.x, second.y, map.collisionGrid(second.x, second.y));
    EXPECT_FALSE(map.testGeneral(first, second));
    expectNoPath(map, first);
    EXPECT_FALSE(map.testGeneral(second, first));
    expectNoPath(map, second);
}

INSTANTIATE_TEST_SUITE_P(Boards, NuboMapJoinTest, testing::ValuesIn(joinCases()),
                         [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

// Brute force: is there a chain of at most `segments` straight runs from `from` to `to` whose cells,
// apart from the two ends, are all passable and inside the grid?
bool straightClear(const NuboMap& map, const MapPosition& from, const MapPosition& to) {
    // The two comparisons are equal both for one and the same cell and for cells that share
    // neither row nor column; neither is a straight run.
    if ((from.x == to.x) == (from.y == to.y)) return false;
    const int dx = (to.x > from.x) - (to.x < from.x);
    const int dy = (to.y > from.y) - (to.y < from.y);
    // Starts after one end and stops before the other, because the ends may hold blocking tiles.
    // With both ends inside the grid, so are all cells between, and no range check is needed.
    for (MapPosition c{from.x + dx, from.y + dy}; !(c == to); c.x += dx, c.y += dy) {
        if (!passableValue(map.collisionGrid(c.x, c.y))) return false;
    }
    return true;
}

// Tries the straight run first, then goes to every cell it can reach in a straight walk and asks
// again from there with one segment less. It is slow but has no search order or shortcuts that
// could share a mistake with the finder.
bool reachable(const NuboMap& map, const MapPosition& from, const MapPosition& to, int segments) {
    if (straightClear(map, from, to)) return true;
    if (segments == 1) return false;
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
        // The range test must precede the grid read, and the walk ends at the first blocking cell
        // because nothing behind it can be reached in this direction.
        for (MapPosition c{from.x + step[0], from.y + step[1]};
             c.x >= 0 && c.x < map.width() && c.y >= 0 && c.y < map.height() && !(c == to) &&
             passableValue(map.collisionGrid(c.x, c.y));
             c.x += step[0], c.y += step[1]) {
            if (reachable(map, c, to, segments - 1)) return true;
        }
    }
    return false;
}

// Three segments are the same as two corners, the most a join may have. Callers leave out pairs
// made of one tile twice.
bool referenceJoinable(const NuboMap& map, const MapPosition& a, const MapPosition& b) {
    return map.typeGrid(a.x, a.y) == map.typeGrid(b.x, b.y) && reachable(map, a, b, 3);
}

// Tiles of few kinds, so that many pairs match; blocking values 1, 2 (passable) and 3 (blocks).
NuboMap randomBoard(unsigned seed, int columns, int rows, double fill) {
    // The standard fixes the numbers of mt19937 but not how the distributions use them, so a seed
    // stands for one board only within the same standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> kind(1, 4);
    // The weights belong to the values 0 to 3. Weight 0.0 keeps the value 0 away from tiles, so a
    // cell with blocking 0 is an empty one.
    std::discrete_distribution<int> blocking({0.0, 0.7, 0.2, 0.1});
    NuboMap map;
    map.initMap(columns + 2, rows + 2);
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) {
            if (chance(rng) < fill) map.addNubo(kind(rng), x, y, blocking(rng));
        }
    }
    return map;
}

TEST(NuboMapTest, AgreesWithBruteForceInBothOrdersOnRandomBoards) {
    struct Shape {
        int columns, rows;
        double fill;
    };
    // The shapes include a full board, where only the ring is open, and a single column, where
    // tiles often have to be joined around the side.
    const Shape shapes[] = {{8, 5, 0.6}, {8, 5, 1.0}, {14, 8, 0.75}, {14, 8, 0.95}, {6, 4, 0.4}, {1, 6, 0.8}};
    unsigned seed = 1;
    for (const Shape& shape : shapes) {
        // The seed runs on across the shapes instead of starting again, so the 18 boards use seeds
        // 1 to 18 and the seed in a message names one board.
        for (int round = 0; round < 3; ++round, ++seed) {
            NuboMap map = randomBoard(seed, shape.columns, shape.rows, shape.fill);
            std::vector<MapPosition> tiles;
            for (int x = 0; x < map.width(); ++x) {
                for (int y = 0; y < map.height(); ++y) {
                    if (map.typeGrid(x, y) > 0) tiles.push_back({x, y});
                }
            }
            int joined = 0;
            for (const MapPosition& a : tiles) {
                // Walks ordered pairs, so both directions of each pair are searched.
                for (const MapPosition& b : tiles) {
                    if (a == b) continue;
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " from (" << a.x << ", " << a.y
                                                    << ") to (" << b.x << ", " << b.y << ")");
                    const bool expected = referenceJoinable(map, a, b);
                    // The check without a record and the one that records must both agree with the
                    // brute force, not just with each other.
                    ASSERT_EQ(map.canJoin(a, b), expected);
                    ASSERT_EQ(map.testGeneral(a, b), expected);
                    if (expected) {
                        ++joined;
                        expectSoundPath(map, a, b);
                    } else {
                        expectNoPath(map, a);
                    }
                }
            }
            // Without this, a board with no joinable pair would test refusals only and still pass.
            EXPECT_GT(joined, 0) << "seed " << seed << " tests no joinable pair";
        }
    }
}

// The finder's order written out plainly, every step with its full corner test: straight; one corner,
// the one on the upper tile's row first; else two corners, walking right, left, down and up from the
// first tile, each cell tried as a one-corner join to the second. Gives the points from first to
// second, or nothing.
class PlainOrderFinder {
public:
    // Keeps a reference, so the map must outlive the finder, and later edits to the map show in
    // its answers.
    explicit PlainOrderFinder(const NuboMap& map) : map_(map) {}

    // The number of points equals pathKind: 2, 3 or 4, and an empty result means no join. For
    // "A#A" over "..." the straight run is blocked and one row allows no single corner. Right is
    // blocked, the left ring cell lies in the same row, and one step down (1, 2) reaches the
    // second tile over the corner (3, 2).
    std::vector<MapPosition> path(MapPosition a, MapPosition b) const {
        if (map_.typeGrid(a.x, a.y) != map_.typeGrid(b.x, b.y)) return {};
        if (straight(a, b)) return {a, b};
        if (const auto c = corner(a, b)) return {a, *c, b};
        static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : kSteps) {
            // inside is tested first so that the grid is not read out of range. The ring counts as
            // inside, which lets a path run around the dealt tiles.
            for (MapPosition c{a.x + step[0], a.y + step[1]}; inside(c) && open(c); c.x += step[0], c.y += step[1]) {
                if (const auto second = corner(c, b)) return {a, c, *second, b};
            }
        }
        return {};
    }

private:
    bool inside(MapPosition c) const { return c.x >= 0 && c.y >= 0 && c.x < map_.width() && c.y < map_.height(); }
    bool open(MapPosition c) const { return passableValue(map_.collisionGrid(c.x, c.y)); }
    // Cells strictly between two cells of one row or column are open.
    bool between(MapPosition from, MapPosition to) const {
        // Each step is -1, 0 or 1. The loop ends only if the cells share a row or column, which
        // its callers make sure of; neighbours have nothing between them and count as open.
        const int dx = (to.x > from.x) - (to.x < from.x);
        const int dy = (to.y > from.y) - (to.y < from.y);
        for (MapPosition c{from.x + dx, from.y + dy}; !(c == to); c.x += dx, c.y += dy)
            if (!open(c)) return false;
        return true;
    }
    bool straight(MapPosition a, MapPosition b) const { return (a.x == b.x || a.y == b.y) && between(a, b); }
    std::optional<MapPosition> corner(MapPosition a, MapPosition b) const {
        // A cell in line with the target has no corner to offer. During a walk nothing is lost by
        // this, because a clear run from such a cell would have been found as a one-corner join
        // before.
        if (a.x == b.x || a.y == b.y) return std::nullopt;
        // Sorting by row makes the order of the corners independent of which tile came first. For
        // (1, 2) and (2, 1) the upper tile is (2, 1), so (1, 1) is tried before (2, 2) either way
        // round.
        const MapPosition upper = a.y < b.y ? a : b;
        const MapPosition lower = a.y < b.y ? b : a;
        for (const MapPosition c : {MapPosition{lower.x, upper.y}, MapPosition{upper.x, lower.y}})
            if (open(c) && between(a, c) && between(c, b)) return c;
        return std::nullopt;
    }
    const NuboMap& map_;
};

// The finder skips corners that cannot be the first found and shares work between steps; the path it
// records must still be the one the plain order gives, in both orders of every pair.
TEST(NuboMapTest, RecordsThePathOfThePlainOrderOnRandomBoards) {
    int joined = 0;
    for (unsigned seed = 100; seed < 140; ++seed) {
        // Columns vary from 4 to 14, rows from 2 to 8 and the fill from 0.3 to 0.9. The three
        // remainders change at different rates, which mixes sizes and densities.
        NuboMap map = randomBoard(seed, 4 + static_cast<int>(seed % 11), 2 + static_cast<int>(seed % 7), 0.3 + (seed % 6) * 0.12);
        const PlainOrderFinder plain(map);
        std::vector<MapPosition> tiles;
        for (int x = 0; x < map.width(); ++x)
            for (int y = 0; y < map.height(); ++y)
                if (map.typeGrid(x, y) > 0) tiles.push_back({x, y});
        for (const MapPosition& a : tiles) {
            for (const MapPosition& b : tiles) {
                if (a == b) continue;
                const std::vector<MapPosition> expected = plain.path(a, b);
                ASSERT_EQ(map.testGeneral(a, b), !expected.empty()) << "seed " << seed;
                if (expected.empty()) continue;
                ++joined;
                // A path of n points has n - 1 segments, and pathKind is one more than the
                // segments, so it equals n.
                ASSERT_EQ(map.pathKind(), static_cast<int>(expected.size())) << "seed " << seed;
                ASSERT_EQ(recordedPath(map), expected) << "seed " << seed;
            }
        }
    }
    // A floor over all forty boards, so the comparison of paths cannot pass on a handful of joins.
    EXPECT_GT(joined, 1000);
}

// With the trace on, the finder runs its traced copy: it must answer as the plain one does.
TEST(NuboMapTest, TheTracedFinderAnswersAsThePlainOne) {
    NuboMap map = randomBoard(7, 8, 5, 0.7);
    std::vector<MapPosition> tiles;
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) {
            if (map.typeGrid(x, y) > 0) tiles.push_back({x, y});
        }
    }
    // Created after the board and tile list are ready, and alive until the test ends, so the trace
    // level covers every search below.
    testsupport::LogCapture trace(engine::LogLevel::Trace);
    for (const MapPosition& a : tiles) {
        for (const MapPosition& b : tiles) {
            if (a == b) continue;
            const bool expected = referenceJoinable(map, a, b);
            ASSERT_EQ(map.canJoin(a, b), expected) << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
            ASSERT_EQ(map.testGeneral(a, b), expected);
        }
    }
    // Without captured lines the loop could have compared the untraced finder with the reference
    // and proved nothing about tracing.
    EXPECT_FALSE(trace.lines().empty()) << "the traced copy ran";
}

TEST(NuboMapTest, GridEditsChangeBothGrids) {
    NuboMap map = makeMap({"A.", ".b"});
    EXPECT_EQ(map.width(), 4);
    EXPECT_EQ(map.height(), 4);
    EXPECT_EQ(map.typeGrid(2, 2), 2);
    EXPECT_EQ(map.collisionGrid(2, 2), 2);

    // Swaps kind and blocking together; the two tiles differ in both, so a swap of just one grid
    // would show.
    map.swapNubo(1, 1, 2, 2);
    EXPECT_EQ(map.typeGrid(1, 1), 2);
    EXPECT_EQ(map.collisionGrid(1, 1), 2);
    EXPECT_EQ(map.typeGrid(2, 2), 1);
    EXPECT_EQ(map.collisionGrid(2, 2), 1);

    map.removeNubo(2, 2);
    EXPECT_EQ(map.typeGrid(2, 2), 0);
    EXPECT_EQ(map.collisionGrid(2, 2), 0);

    map.initMap(3, 5);  // a rebuild starts from empty grids
    EXPECT_EQ(map.width(), 3);
    EXPECT_EQ(map.height(), 5);
    EXPECT_EQ(map.typeGrid(1, 1), 0);
    EXPECT_EQ(map.collisionGrid(1, 1), 0);
}

TEST(NuboMapTest, PassableBlockingValuesAreZeroAndTwo) {
    for (int value : {0, 2}) EXPECT_TRUE(check_notcolision_nubo(value)) << value;
    for (int value : {1, 3, 4, 6, -1, -2}) EXPECT_FALSE(check_notcolision_nubo(value)) << value;
}

TEST(NuboMapTest, PassabilityTraceOnlyAtTheTraceLevel) {
    // Captures at the default level, which keeps the trace line of a blocking value out.
    testsupport::LogCapture log;
    check_notcolision_nubo(1);
    EXPECT_TRUE(log.lines().empty()) << "the debug level leaves the trace out";
    testsupport::LogCapture trace(engine::LogLevel::Trace);
    check_notcolision_nubo(1);
    check_notcolision_nubo(4);
    // The lines are compared whole, so even the double space in the text is part of what is
    // checked.
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"OLD TYPE new type 1 3  2", "OLD TYPE new type 4 6  2"}));
}

// One row of two tiles makes a 4 x 3 grid, so x runs from 0 to 3 and y from 0 to 2. Each edit and
// search here names at least one cell beyond that.
TEST(NuboMapTest, RefusesCellsOutsideTheGrid) {
    testsupport::LogCapture log;
    NuboMap map = makeMap({"AA"});
    map.addNubo(1, 4, 0, 1);
    map.addNubo(1, -1, 1, 1);
    map.removeNubo(1, 3);
    // Only the second cell is outside; the first must keep its tile and not be half swapped.
    map.swapNubo(1, 1, 0, -1);
    EXPECT_EQ(map.typeGrid(1, 1), 1);
    EXPECT_EQ(map.typeGrid(4, 0), 0);

    const MapPosition inside{1, 1};
    const MapPosition outside{1, 3};
    EXPECT_FALSE(map.testGeneral(inside, outside));
    // A refused search resets the record like one that finds nothing.
    expectNoPath(map, inside);
    EXPECT_FALSE(map.testHorizontal(outside, inside, false));
    EXPECT_FALSE(map.testDiagonal(inside, MapPosition{5, 5}, true));
    EXPECT_FALSE(map.TestThree(MapPosition{-1, 0}, inside, true));
    EXPECT_FALSE(map.canJoin(outside, inside));
    // Nine calls above are refused, four edits and five searches, so the reads of typeGrid must
    // not add lines of their own.
    EXPECT_EQ(log.lines().size(), 9u);

    NuboMap empty;
    // A grid without columns has no valid cell, so even a search from a cell to itself has to be
    // refused.
    empty.initMap(0, 4);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_FALSE(empty.testGeneral(inside, inside));
}

TEST(NuboMapTest, CornerTestsAppendToTheRecordAsAsked) {
    NuboMap map = makeMap({"A#A", "..."});
    const MapPosition a{1, 1};
    const MapPosition b{3, 1};
    const MapPosition blocker{2, 1};
    // A search between different kinds fails and leaves the record with its start as the only
    // point. The corner tests append to the record without clearing it, so each needs this
    // beforehand.
    const auto resetRecord = [&] { ASSERT_FALSE(map.testGeneral(a, blocker)); };

    resetRecord();
    ASSERT_TRUE(map.TestThree(a, b, true));
    // Called directly, the corner tests do not write the end tile, so the count is the number of
    // points so far: the start and two corners.
    EXPECT_EQ(map.pathCount(), 3);
    EXPECT_EQ(map.pathPoints()[1], (MapPosition{1, 2}));  // in line with a
    EXPECT_EQ(map.pathPoints()[2], (MapPosition{3, 2}));  // in line with b

    resetRecord();
    ASSERT_TRUE(map.TestThree(a, b, false));  // the corner is kept all the same
    // With false only the corner next to the second tile is recorded, and it moves up to index 1.
    EXPECT_EQ(map.pathCount(), 2);
    EXPECT_EQ(map.pathPoints()[1], (MapPosition{3, 2}));

    const MapPosition below{2, 2};
    resetRecord();
    // The corner (2, 1) holds the blocker, which leaves (1, 2) as the corner for both calls. The
    // first call answers without recording it.
    ASSERT_TRUE(map.testDiagonal(a, below, false));
    EXPECT_EQ(map.pathCount(), 1);
    ASSERT_TRUE(map.testDiagonal(a, below, true));
    EXPECT_EQ(map.pathCount(), 2);
    EXPECT_EQ(map.pathPoints()[1], (MapPosition{1, 2}));

    EXPECT_FALSE(map.testHorizontal(a, b, true));  // the blocker is between them
    EXPECT_TRUE(map.testVertical(a, {1, 2}, true));
    EXPECT_EQ(map.pathCount(), 2);  // straight tests never record
}

// Six appends without a reset in between would take the count from its start well past the last
// index, 3, if nothing held it back.
TEST(NuboMapTest, PathRecordNeverOutgrowsItsFourPoints) {
    testsupport::LogCapture log;
    NuboMap map = makeMap({"A.", ".A"});
    const MapPosition a{1, 1};
    const MapPosition b{2, 2};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(map.testDiagonal(a, b, true));
    EXPECT_LE(map.pathCount(), 3);

    // The four points have indexes 0 to 3, so 4 is the first one out of range.
    map.swapResultData(0, 4);  // refused
    // A full search starts its record afresh, so the appended corners before it leave no trace in
    // the path.
    ASSERT_TRUE(map.testGeneral(a, b));
    EXPECT_EQ(recordedPath(map), (std::vector<MapPosition>{a, {2, 1}, b}));
}


// The 'A' pair has to go through ring row 0, because '#' stands between them and 'B' tiles stand
// below, which gives kind 4. The 'B' pair joins straight, so if canJoin recorded anything, the
// kind would change to 2.
TEST(NuboMapTest, CanJoinLeavesThePathRecordAlone) {
    NuboMap map = makeMap({"A#A", "B.B"});
    const MapPosition a{1, 1};
    const MapPosition c{3, 1};
    ASSERT_TRUE(map.testGeneral(a, c));
    const std::vector<MapPosition> drawn = recordedPath(map);
    const int kind = map.pathKind();

    EXPECT_TRUE(map.canJoin(MapPosition{1, 2}, MapPosition{3, 2}));
    EXPECT_FALSE(map.canJoin(a, MapPosition{1, 2}));  // kinds differ
    EXPECT_EQ(map.pathKind(), kind);
    EXPECT_EQ(recordedPath(map), drawn);
}

}  // namespace
