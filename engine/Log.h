// The engine's log: printf-style lines with a level, written to standard error at or above the
// current threshold (warnings by default), with an optional sink that tests use to read what was logged.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace engine {

// Trace: per-cell chatter of the move search; Debug: the game's progress lines (what it loaded,
// scaled, played), shown with --verbose; Warning: a real problem the game works around; Error: a
// problem that stops a part of the game (no window, no launch).
enum class LogLevel { Trace = 0, Debug = 1, Warning = 2, Error = 3 };

// Each writes one line (a newline is added) when its level is at or above the threshold. Safe to
// call from any thread. log() is a warning.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Outside text (a reply body, a link, a name read from a file) made safe for one log line: control
// characters and backslashes are escaped (\n, \r, \t, \\, \xHH), so such text can never forge or
// break a line; at most `maxChars` characters of it are kept, "..." marking a cut.
std::string escapeForLog(const std::string& text, size_t maxChars = 200);

// Replaces where lines go (nullptr: standard error). Returns the previous sink. Lines below the
// threshold never reach the sink either.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

// The threshold; Warning unless changed. setLogLevel returns the previous one.
LogLevel setLogLevel(LogLevel level);
LogLevel getLogLevel();
namespace detail {
extern std::atomic<int> logThreshold;  // the LogLevel at and above which lines are written
}
// True when lines of this level are written: lets a caller skip building a costly line. Inline, as
// hot loops (the connection finder) ask it on every call.
inline bool isLogged(LogLevel level) {
    return static_cast<int>(level) >= detail::logThreshold.load(std::memory_order_relaxed);
}
// Reads "trace", "debug", "warning" (or "warn"), "error"; false for anything else.
bool parseLogLevel(const std::string& name, LogLevel& level);

}  // namespace engine
