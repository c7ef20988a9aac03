// The plain header of a replay file (docs/replays.md): what the gateway needs to know of a run before
// it is played, read without inflating anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nubo::gateway {

struct ReplayHeader {
    static constexpr int normalMode = 0;
    static constexpr int endlessMode = 1;
    static constexpr int dailyMode = 2;

    int mode = 0;
    std::int32_t level = 0;
    std::int64_t day = 0;  // the daily challenge's day (days since 1970-01-01, UTC), else 0
    std::int32_t finalScore = 0;

    // Reads the header of `file`; false with `why` set when it is no replay of the format this
    // gateway knows (another magic or format, a mode out of range, a header cut short, a packed size
    // that is not the rest of the file). The body is only measured, never inflated.
    static bool read(std::string_view file, ReplayHeader& out, std::string& why);
};

}  // namespace nubo::gateway
