// Level maths: every figure follows from the level number by integer division.
#include "play/LevelParameters.h"

#include <algorithm>
#include <cstdio>

#include "board/LevelShift.h"
#include "store/PlayMode.h"

namespace nubo {

namespace {

constexpr int kEndlessClock = 50;
constexpr int kEndlessColumns = 13;
constexpr int kEndlessRows = 8;
constexpr int kEndlessKinds = 20;
constexpr int kLongestClock = 180;
constexpr int kWidestBoard = 14;
constexpr int kMostKinds = 30;

int atLeastOne(int level) { return level < 1 ? 1 : level; }

}  // namespace

int LevelParameters::levelTypeOf(int level) {
    return LevelShift::typeForLevel(atLeastOne(level));
}

int LevelParameters::worldOf(int level) {
    int l = atLeastOne(level);
    return l / 8 + (l % 8 != 0 ? 1 : 0);
}

int LevelParameters::stageOf(int level) { return levelTypeOf(level); }

std::string LevelParameters::worldStageText(int level) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%d", worldOf(level), stageOf(level));
    return text;
}

LevelParameters LevelParameters::forLevel(int playMode, int level) {
    // Endless runs always shift by type 1 (that is, not at all) on a fixed board.
    if (playMode != kNormalMode) return LevelParameters(1, kEndlessClock, kEndlessColumns, kEndlessRows, kEndlessKinds);

    int l = atLeastOne(level);
    int quarter = (l - 1) / 4;  // every four levels the clock and the variety grow
    int world = worldOf(l);
    int rows = 5 + (world - 1) / 4;
    int columns = rows > 8 ? 8 : 2 * (((world - 1) % 4) + 4);
    return LevelParameters(levelTypeOf(l), std::min(75 + 5 * quarter, kLongestClock),
                           std::min(columns, kWidestBoard), rows, std::min(12 + quarter, kMostKinds));
}

}  // namespace nubo
