// The two play modes, defined once for every layer that tells them apart: the player's record keeps a
// level, score and best score per mode, and the leaderboards, the gateway's score lists, the board and
// the play scene follow it. Plain numbers, as the save file's keys and the scene factories take them.
#pragma once

namespace nubo {

enum PlayMode : int {
    kNormalMode = 0,
    kEndlessMode = 1,
};

// The daily challenge (a normal-mode level, the day's deal) keeps its one counted attempt in the
// engine's key-value store: the day (days since 1970-01-01, UTC) and the score. The play scene writes
// them; the high score board shows the score beside the day's list.
inline constexpr const char* kDailyCountedDayKey = "DAILY_CHALLENGE_DAY";
inline constexpr const char* kDailyCountedScoreKey = "DAILY_CHALLENGE_SCORE";

}  // namespace nubo
