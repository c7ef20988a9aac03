// The engine's log: printf-style lines to standard error, with an optional sink that tests use to read
// what was logged.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Writes one line (a newline is added). Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Outside text (a reply body, a link, a name read from a file) made safe for one log line: control
// characters and backslashes are escaped (\n, \r, \t, \\, \xHH), so such text can never forge or
// break a line; at most `maxChars` characters of it are kept, "..." marking a cut.
std::string escapeForLog(const std::string& text, size_t maxChars = 200);

// Replaces where lines go (nullptr: standard error). Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

// Turns chatty debug lines (such as the finder's per-cell trace) on or off; off by default.
void setVerboseLog(bool on);
bool isVerboseLog();

}  // namespace engine
