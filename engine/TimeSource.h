// "Now" in whole seconds since the epoch: the dealing seed, save keys and the daily gift read it here,
// never from the wall clock directly, so a test or the --now option can fix it.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class TimeSource {
public:
    // The current time in whole seconds (the fixed value when one is set).
    static int64_t now();
    // Fixes "now" to a value; the clock does not advance by itself while fixed.
    static void setFixed(int64_t seconds);
    // Moves a fixed "now" forward (tests stepping over days).
    static void advance(int64_t seconds);
    // Back to the real wall clock.
    static void useRealTime();
    static bool isFixed();
};

}  // namespace engine
