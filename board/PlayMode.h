// The play mode and the play state, defined once for the board, the play scene and the tools around
// them. They stay plain numbers because the save file's keys, the scene factories and the board take
// them as such: mode 0 is normal mode, 1 an endless run.
#pragma once

namespace nubo {

enum PlayMode : int {
    kNormalMode = 0,
    kEndlessMode = 1,
};

// The play scene's statusPlay, which the board also holds (MapNubo::setPlayStatus).
enum PlayStatus : int {
    kWaiting = 1,  // building, start sequence, a popup or the shop open
    kPlaying = 2,
    kWon = 3,
    kFailed = 4,
};

}  // namespace nubo
