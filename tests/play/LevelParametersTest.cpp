// Level parameters for the levels of the level table and for endless runs.
#include <gtest/gtest.h>

#include "play/LevelParameters.h"

namespace {

using nubo::LevelParameters;

// One line of expected figures, valid for every level from first to last, both included.
struct Row {
    int first, last;  // a run of levels sharing these figures
    int world;
    int clock;
    int columns, rows;
    int kinds;
};

// The level table, with its ranges split where the clock and the variety step every four levels.
constexpr Row kTable[] = {
    {1, 4, 1, 75, 8, 5, 12},       {5, 8, 1, 80, 8, 5, 13},       {9, 12, 2, 85, 10, 5, 14},
    {17, 20, 3, 95, 12, 5, 16},    {21, 24, 3, 100, 12, 5, 17},   {25, 28, 4, 105, 14, 5, 18},
    {29, 32, 4, 110, 14, 5, 19},   {33, 36, 5, 115, 8, 6, 20},    {37, 40, 5, 120, 8, 6, 21},
    {73, 73, 10, 165, 10, 7, 30},  {85, 85, 11, 180, 12, 7, 30},  {97, 97, 13, 180, 8, 8, 30},
    {121, 128, 16, 180, 14, 8, 30}, {129, 136, 17, 180, 8, 9, 30}, {153, 160, 20, 180, 8, 9, 30},
};

TEST(LevelParametersTest, NormalLevelsFollowTheTable) {
    // In these rows the clock begins at 75 and gains 5 for every four levels, up to 180; the kinds
    // begin at 12 and gain one, up to 30. Level 73 has 18 steps behind it: 75 + 90 = 165 and 12 +
    // 18 = 30.
    for (const Row& row : kTable) {
        for (int level = row.first; level <= row.last; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            LevelParameters p = LevelParameters::forLevel(0, level);
            EXPECT_EQ(LevelParameters::worldOf(level), row.world);
            EXPECT_EQ(p.timeLimit(), row.clock);
            EXPECT_EQ(p.columns(), row.columns);
            EXPECT_EQ(p.rows(), row.rows);
            EXPECT_EQ(p.kindCount(), row.kinds);
            // The type is the place within a world of eight levels, counted from 1 to 8. Level 20
            // gives 4, and level 16 gives 8 where the remainder is 0.
            EXPECT_EQ(p.levelType(), level % 8 == 0 ? 8 : level % 8);
        }
    }
}

TEST(LevelParametersTest, EveryLevelFromEightyFiveHasTheLongestClockAndNoBoardIsWiderThanFourteen) {
    // Runs far beyond level 160, where the table ends, so the limits must hold for higher numbers
    // too. Level 85 is the first with 21 steps, and 75 + 21 * 5 = 180.
    for (int level = 1; level <= 400; ++level) {
        LevelParameters p = LevelParameters::forLevel(0, level);
        if (level >= 85) {
            EXPECT_EQ(p.timeLimit(), 180) << level;
        }
        EXPECT_LE(p.columns(), 14) << level;
        EXPECT_LE(p.kindCount(), 30) << level;
        EXPECT_GE(p.levelType(), 1) << level;
        EXPECT_LE(p.levelType(), 8) << level;
    }
}

// Level 8 closes world 1 and level 9 opens world 2, so the type falls back to 1 while the board
// widens and the clock takes its next step.
TEST(LevelParametersTest, NeighboursOfAWorldBoundary) {
    LevelParameters eight = LevelParameters::forLevel(0, 8);
    EXPECT_EQ(eight.levelType(), 8);
    EXPECT_EQ(eight.columns(), 8);
    EXPECT_EQ(eight.rows(), 5);
    EXPECT_EQ(eight.timeLimit(), 80);
    LevelParameters nine = LevelParameters::forLevel(0, 9);
    EXPECT_EQ(nine.levelType(), 1);
    EXPECT_EQ(nine.columns(), 10);
    EXPECT_EQ(nine.rows(), 5);
    EXPECT_EQ(nine.timeLimit(), 85);
}

TEST(LevelParametersTest, EndlessRunsHaveOneShapeWhateverTheNumber) {
    // In mode 1 the level has no influence, so the samples include both sides of a world boundary
    // and the table's last level.
    for (int level : {1, 5, 8, 9, 160}) {
        LevelParameters p = LevelParameters::forLevel(1, level);
        EXPECT_EQ(p.levelType(), 1);
        EXPECT_EQ(p.timeLimit(), 50);
        EXPECT_EQ(p.columns(), 13);
        EXPECT_EQ(p.rows(), 8);
        EXPECT_EQ(p.kindCount(), 20);
    }
}

TEST(LevelParametersTest, WorldStageText) {
    EXPECT_EQ(LevelParameters::worldStageText(1), "1-1");
    EXPECT_EQ(LevelParameters::worldStageText(8), "1-8");
    // World and stage both count from one: for level 9, (9 - 1) / 8 + 1 is 2 and the remainder 0
    // becomes stage 1.
    EXPECT_EQ(LevelParameters::worldStageText(9), "2-1");
    EXPECT_EQ(LevelParameters::worldStageText(160), "20-8");
}

// Without this floor, a negative level would give a negative remainder in C++ and so a type and
// stage outside 1 to 8.
TEST(LevelParametersTest, ALevelBelowOneIsReadAsLevelOne) {
    LevelParameters p = LevelParameters::forLevel(0, 0);
    EXPECT_EQ(p.levelType(), 1);
    EXPECT_EQ(p.timeLimit(), 75);
    EXPECT_EQ(LevelParameters::worldStageText(-3), "1-1");
}

}  // namespace
