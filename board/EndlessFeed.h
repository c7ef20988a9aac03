// Endless mode's pace: how long the board waits before adding tiles (shorter the emptier the board),
// the ramp that every 90 seconds shortens the longest wait and brings five more kinds into play, and
// where the added tiles go.
#pragma once

#include <vector>

#include "board/MapPosition.h"
#include "board/NuboMap.h"
#include "board/RunRandom.h"

namespace nubo {

class EndlessFeed {
public:
    static constexpr float kStartInterval = 5.0f;
    static constexpr float kMinInterval = 2.0f;
    static constexpr float kRampPeriod = 90.0f;
    static constexpr int kMaxKinds = 30;

    struct Addition {
        int kind;
        MapPosition cell;
    };

    // The wait before the next addition with `tiles` on a board of `area` cells.
    static float waitTime(int tiles, int area, float feedInterval);

    // Both timers back to 0 (the board enters the stage).
    void restart();
    // A pair was removed: the wait starts over.
    void restartWait() { feedTimer = 0.0f; }
    // Advances both timers by dt; true when tiles are due now. The ramp raises kindCount.
    bool step(float dt, int tiles, int area, int& kindCount);

    // Up to two tiles of random kinds 1..kindCount in random empty cells of the dealt area (columns x
    // rows, scanned column by column): none on a full board, one when a single cell is empty. Draws, with
    // random, a kind then a cell for each tile.
    static std::vector<Addition> pickAdditions(const NuboMap& map, int columns, int rows, int kindCount,
                                               RunRandom& random);

    float feedTimer = 0.0f;     // since tiles were last added (or a pair removed)
    float rampTimer = 0.0f;     // since the pace last quickened
    float feedInterval = kStartInterval;  // the longest wait
};

}  // namespace nubo
