// What a replay checks of a run at the end of a frame: score, tiles left, play state, gems, the
// board's tiles (kinds and cells, and which one is selected, hashed) and the clock.
#pragma once

#include "play/Replay.h"

namespace nubo {

class PlayNormal;

class RunSnapshot {
public:
    static ReplayCheck of(const PlayNormal& scene, uint32_t frame);
    // Whether anything but the frame number and the clock differs (the clock runs every frame; a
    // checkpoint is kept only where the run's state otherwise changed).
    static bool sameState(const ReplayCheck& a, const ReplayCheck& b);
    // "score 150 where the run had 170" for the first field that differs (the clock included).
    static std::string difference(const ReplayCheck& now, const ReplayCheck& recorded);
};

}  // namespace nubo
