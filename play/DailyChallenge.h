// The daily challenge: one deal per calendar day (UTC), the same for every player: the day picks one
// of the first kLevels levels (its layout, clock and level type) and the seed of the deal. The first
// attempt of a day counts (it counts as it begins, so leaving it half-way gives no second try); later
// attempts play the same deal but count for nothing. The counted day and score live in the engine's
// key-value store.
#pragma once

#include <cstdint>

#include "play/Replay.h"
#include "store/PlayMode.h"

namespace engine {
class UserDefault;
}

namespace nubo {

class DailyChallenge {
public:
    static constexpr int64_t kSecondsPerDay = 86400;
    static constexpr int kLevels = 64;
    static constexpr const char* kCountedDayKey = kDailyCountedDayKey;
    static constexpr const char* kCountedScoreKey = kDailyCountedScoreKey;

    // Days since 1970-01-01 (UTC) of a time in whole seconds; today's from the time source.
    static int64_t dayOf(int64_t seconds);
    static int64_t today();
    static int levelFor(int64_t day);
    static int64_t seedFor(int64_t day);
    // Whether a replay plays the deal of the day it names.
    static bool isDealOfItsDay(const Replay& replay);

    // Whether an attempt begun now on `day` is the day's counted one; if so, it is marked as begun.
    static bool beginAttempt(engine::UserDefault& store, int64_t day);
    // The counted attempt's score.
    static void recordScore(engine::UserDefault& store, int64_t day, int score);
};

}  // namespace nubo
