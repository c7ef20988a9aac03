// The engine's log: printf-style lines to standard error, with an optional sink that tests use to read
// what was logged.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Writes one line (a newline is added). Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where lines go (nullptr: standard error). Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

// Turns chatty debug lines (such as the finder's per-cell trace) on or off; off by default.
// Outside text made safe for one log line: its first maxChars bytes, control characters as '?'.
std::string printableForLog(const std::string& text, size_t maxChars);

void setVerboseLog(bool on);
bool isVerboseLog();

}  // namespace engine
