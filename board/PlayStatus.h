// The play state, defined once for the play scene (its statusPlay) and the board that holds a copy of
// it (MapNubo::setPlayStatus).
#pragma once

namespace nubo {

enum PlayStatus : int {
    kWaiting = 1,  // building, start sequence, a popup or the shop open
    kPlaying = 2,
    kWon = 3,
    kFailed = 4,
};

}  // namespace nubo
