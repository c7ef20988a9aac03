// The two play modes, defined once for every layer that tells them apart: the player's record keeps a
// level, score and best score per mode, and the leaderboards, the gateway's score lists, the board and
// the play scene follow it. Plain numbers, as the save file's keys and the scene factories take them.
#pragma once

namespace nubo {

enum PlayMode : int {
    kNormalMode = 0,
    kEndlessMode = 1,
};

}  // namespace nubo
