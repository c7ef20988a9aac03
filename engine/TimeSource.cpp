/*
 * Answers with the wall clock or, while a flag is set, with a stored value that callers can
 * replace or shift.
 */
#include "engine/TimeSource.h"

#include <atomic>
#include <ctime>

namespace engine {

namespace {
std::atomic<bool> gFixed{false};
std::atomic<int64_t> gFixedNow{0};
}  // namespace

int64_t TimeSource::now() {
    if (gFixed) return gFixedNow;
    return static_cast<int64_t>(std::time(nullptr));
}

void TimeSource::setFixed(int64_t seconds) {
    // The value goes in before the flag, so a reader that sees the flag set gets it and not an
    // older one.
    gFixedNow = seconds;
    gFixed = true;
}

void TimeSource::advance(int64_t seconds) { gFixedNow += seconds; }

void TimeSource::useRealTime() { gFixed = false; }

bool TimeSource::isFixed() { return gFixed; }

}  // namespace engine
