// The desktop's record of game-services and analytics calls (achievements, leaderboards, scores,
// screens, events, shares): one line each in "host-services.log" in the writable directory, so a player
// or a tester can see what a phone would have sent. Kept small: past 64 KiB the file moves to
// "host-services.log.1" (replacing an older one) and a new file starts.
#pragma once

#include <cstddef>
#include <string>

namespace nubo {

class ServicesLog {
public:
    static constexpr const char* FILE_NAME = "host-services.log";
    static constexpr size_t MAX_BYTES = 64 * 1024;

    // Appends "<now in seconds> <text>"; control characters in the text become spaces so that outside
    // text cannot forge lines. False (logged) when the file cannot be written; a link, FIFO or
    // directory under the name is never written through (FileUtils::appendToFile).
    bool append(const std::string& text);
    // The file, in the engine's writable directory at the time of the call.
    static std::string path();
};

}  // namespace nubo
