// Reading level layouts and dealing their tiles in pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "board/LevelLayout.h"
#include "board/NuboMap.h"
#include "board/TileDealer.h"
#include "support/LogCapture.h"

namespace {

using nubo::LevelLayout;
using nubo::TileDealer;

// The map gets one extra cell on each side, so layout cell (c, r) sits at map cell (c + 1, r + 1)
// inside an empty ring; a 3 x 1 layout needs a 5 x 3 map. The fixed default seed makes each case
// deal the same board on every run.
NuboMap dealt(const LevelLayout& layout, int kindCount, long seed = 7) {
    nubo::RunRandom random(seed);
    NuboMap map;
    map.initMap(layout.columns() + 2, layout.rows() + 2);
    TileDealer::deal(layout, kindCount, map, random);
    return map;
}

// Kinds of the dealt tiles in reading order of the layout.
std::vector<int> kindsInReadingOrder(const NuboMap& map, const LevelLayout& layout) {
    std::vector<int> kinds;
    // Rows must be the outer loop: the pair check compares tiles 0 and 1, 2 and 3 and so on, which
    // only fits the order in which the pairs were dealt.
    for (int r = 0; r < layout.rows(); ++r) {
        for (int c = 0; c < layout.columns(); ++c) {
            if (layout.entry(c, r) != 0) kinds.push_back(map.typeGrid(c + 1, r + 1));
        }
    }
    return kinds;
}

// How many kinds occur how often: {times: number of kinds}.
std::map<int, int> spread(const std::vector<int>& kinds) {
    // Counting twice drops the kind numbers, which depend on the seed. Kinds 3 3 5 5 5 5 give {3:
    // 2, 5: 4} per kind and then {2: 1, 4: 1}.
    std::map<int, int> perKind;
    for (int k : kinds) ++perKind[k];
    std::map<int, int> result;
    for (auto [kind, times] : perKind) ++result[times];
    return result;
}

struct DealCase {
    const char* name;
    int columns;
    int rows;
    const char* layout;  // empty: a full board
    int kindCount;
    // Times multiplied by number of kinds adds up to the tile count: {{4, 8}, {2, 4}} stands for
    // 32 + 8 = 40 tiles.
    std::map<int, int> spread;
};

class DealTest : public testing::TestWithParam<DealCase> {};

TEST_P(DealTest, DealsPairsFromTheRefilledPool) {
    const DealCase& c = GetParam();
    LevelLayout layout(c.columns, c.rows);
    ASSERT_TRUE(layout.parse(c.layout));
    const NuboMap map = dealt(layout, c.kindCount);
    const std::vector<int> kinds = kindsInReadingOrder(map, layout);
    ASSERT_EQ(static_cast<int>(kinds.size()), layout.tileCount());
    EXPECT_EQ(spread(kinds), c.spread);
    // Writing i + 1 < size, not i < size - 1, keeps the unsigned arithmetic right for an empty
    // board. With 5 tiles it compares 0 with 1 and 2 with 3, and leaves tile 4 out.
    for (size_t i = 0; i + 1 < kinds.size(); i += 2) EXPECT_EQ(kinds[i], kinds[i + 1]) << "pair at tile " << i;
    for (int k : kinds) {
        EXPECT_GE(k, 1);
        EXPECT_LE(k, std::max(c.kindCount, 1));
    }
    // An odd tile count leaves the last tile with a kind dealt to it alone in its pass.
    if (kinds.size() % 2 == 1) {
        // All other tiles come in equal pairs, so only the last tile's kind can have an odd count.
        // An empty board has an even size and never reaches back().
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kinds.back()) % 2, 1);
    }
}

// With 20 kinds the 20 pairs of the full board use up the pool exactly once, hence two tiles of
// each kind. A kind count of 0 is dealt as if it were 1, so all four tiles match.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DealTest,
    testing::Values(
        // 12 pairs take the 12 kinds, the other 8 pairs 8 distinct kinds of the refilled pool.
        DealCase{"Full8x5With12Kinds", 8, 5, "", 12, {{4, 8}, {2, 4}}},
        DealCase{"Full8x5With20Kinds", 8, 5, "", 20, {{2, 20}}},
        DealCase{"OddLayoutLeavesOneUnpaired", 3, 2, R"({"tiles": [[1, 1, 1], [0, 1, 1]]})", 12, {{2, 2}, {1, 1}}},
        DealCase{"OneTileAlone", 2, 2, R"({"tiles": [[0, 0], [0, 1]]})", 12, {{1, 1}}},
        DealCase{"EmptyLayout", 2, 2, R"({"tiles": [[0, 0], [0, 0]]})", 12, {}},
        DealCase{"NoKindsDealsKindOne", 2, 2, "", 0, {{4, 1}}}),
    [](const testing::TestParamInfo<DealCase>& info) { return std::string(info.param.name); });

TEST(TileDealerTest, LayoutValueBecomesTheBlockingValue) {
    LevelLayout layout(3, 1);
    ASSERT_TRUE(layout.parse(R"({"tiles": [[2, 0, 5]]})"));
    const NuboMap map = dealt(layout, 12);
    EXPECT_EQ(map.collisionGrid(1, 1), 2);
    EXPECT_EQ(map.typeGrid(2, 1), 0);
    EXPECT_EQ(map.collisionGrid(3, 1), 5);
    // These are the only two tiles, so they form one pair; the empty cell between them takes no
    // kind.
    EXPECT_EQ(map.typeGrid(1, 1), map.typeGrid(3, 1));
}

TEST(TileDealerTest, SameSeedDealsTheSameBoard) {
    // Nothing is parsed here, so the test relies on a fresh layout being a full board. With an
    // empty one all three maps would be equal and the last check would fail.
    LevelLayout layout(8, 5);
    const NuboMap a = dealt(layout, 12, 1700000000);
    const NuboMap b = dealt(layout, 12, 1700000000);
    const NuboMap c = dealt(layout, 12, 1700000001);
    bool sameAsB = true;
    bool sameAsC = true;
    for (int x = 1; x <= 8; ++x) {
        for (int y = 1; y <= 5; ++y) {
            sameAsB = sameAsB && a.typeGrid(x, y) == b.typeGrid(x, y);
            sameAsC = sameAsC && a.typeGrid(x, y) == c.typeGrid(x, y);
        }
    }
    EXPECT_TRUE(sameAsB);
    EXPECT_FALSE(sameAsC);
}

struct LayoutCase {
    const char* name;
    const char* text;
    bool parses;
    std::vector<int> entries;  // 3 x 2, row-major
    const char* logged;        // a line that must appear, or ""
};

class LevelLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LevelLayoutTest, ReadsTheRowsThatFit) {
    const LayoutCase& c = GetParam();
    // The capture has to exist before parse runs, or the message would be missed.
    testsupport::LogCapture log;
    LevelLayout layout(3, 2);
    EXPECT_EQ(layout.parse(c.text), c.parses);
    EXPECT_EQ(layout.entries(), c.entries);
    if (*c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    }
}

constexpr int kFull = LevelLayout::kDefaultEntry;

// Values that are not plain integers are cut or clamped: "2" and 2.7 give 2, null and true give 0,
// and 99999999999 stops at the largest int. Cells a short row does not reach keep the default, and
// text that breaks off leaves the full board even though it began with valid cells.
INSTANTIATE_TEST_SUITE_P(
    Texts, LevelLayoutTest,
    testing::Values(
        LayoutCase{"EmptyTextIsAFullBoard", "", true, {kFull, kFull, kFull, kFull, kFull, kFull}, ""},
        LayoutCase{"RowsReplaceTheirCells", R"({"tiles": [[1, 0, 2], [0, 1]]})", true, {1, 0, 2, 0, 1, kFull}, ""},
        LayoutCase{"CommentsAllowed", "// level\n{\"tiles\": [[0, 0, 0], [1, 1, 1]]}", true, {0, 0, 0, 1, 1, 1}, ""},
        LayoutCase{"LeadingIntegerOfEachValue", R"({"tiles": [["2", 2.7, -3], [null, true, 99999999999]]})", true,
                   {0, 2, -3, 0, 0, 2147483647}, ""},
        LayoutCase{"LongerRowsAndExtraRowsIgnored", R"({"tiles": [[1, 0, 1, 7, 7], [0, 1, 0], [7, 7, 7]]})", true,
                   {1, 0, 1, 0, 1, 0}, "cells beyond it are ignored"},
        LayoutCase{"NoTilesMemberKeepsTheFullBoard", R"({"rows": 2})", true,
                   {kFull, kFull, kFull, kFull, kFull, kFull}, "no \"tiles\""},
        LayoutCase{"NotJsonFails", R"({"tiles": [[1, 0)", false, {kFull, kFull, kFull, kFull, kFull, kFull},
                   "Failed map  : "}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(LevelLayoutFileTest, NamesTheLevelFile) { EXPECT_EQ(LevelLayout::fileName(17), "CSV/level17.json"); }

}  // namespace
