// The day's deal and its one counted attempt.
#include "play/DailyChallenge.h"

#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "online/GatewayApi.h"

namespace nubo {

namespace {

// A well-mixed number from the day, so that neighbouring days get unrelated deals.
uint64_t mixed(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    // The shifts fold high bits into the low ones, which matters because the callers use a
    // remainder and the low 31 bits. Unsigned overflow wraps by definition.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

int64_t DailyChallenge::dayOf(int64_t seconds) { return GatewayApi::dayOf(seconds); }

int64_t DailyChallenge::today() { return dayOf(engine::TimeSource::now()); }

// The remainder is 0 to kLevels - 1, so levels start at 1. Changing kLevels or the mixing changes
// past days' deals too, and isDealOfItsDay would then reject their replays.
int DailyChallenge::levelFor(int64_t day) { return 1 + static_cast<int>(mixed(static_cast<uint64_t>(day)) % kLevels); }

int64_t DailyChallenge::seedFor(int64_t day) {
    return static_cast<int64_t>(mixed(static_cast<uint64_t>(day) ^ 0x6461696c79ull) & 0x7fffffff);  // "daily"
}

bool DailyChallenge::isDealOfItsDay(const Replay& replay) {
    return replay.mode == Replay::kDailyMode && replay.day > 0 && replay.level == levelFor(replay.day) &&
           replay.seed == seedFor(replay.day);
}

bool DailyChallenge::beginAttempt(engine::UserDefault& store, int64_t day) {
    // Day 0 counts as already used, because 0 is also the default.
    if (store.getIntegerForKey(kCountedDayKey, 0) == static_cast<int>(day)) return false;
    store.setIntegerForKey(kCountedDayKey, static_cast<int>(day));
    store.setIntegerForKey(kCountedScoreKey, 0);
    // Stored before play, so an abandoned run still uses up the day, with score 0.
    store.flush();
    return true;
}

void DailyChallenge::recordScore(engine::UserDefault& store, int64_t day, int score) {
    // Drops a score whose day is no longer the counted one.
    if (store.getIntegerForKey(kCountedDayKey, 0) != static_cast<int>(day)) return;
    store.setIntegerForKey(kCountedScoreKey, score);
    store.flush();
}

}  // namespace nubo
