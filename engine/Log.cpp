// The leveled log and its replaceable sink.
#include "engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace detail {
std::atomic<int> logThreshold{static_cast<int>(LogLevel::Warning)};
}  // namespace detail

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}

// Formats in two passes: the first only measures, the second fills a string of that exact size. A
// va_list can be walked once, hence the copy for the measuring pass.
void write(LogLevel level, const char* format, va_list args) {
    if (!isLogged(level)) return;
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error (n below 0) still writes a line, an empty one.
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The + 1 lets vsnprintf put its closing zero on the string's own terminator.
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);

    // Held while the sink runs, which keeps lines from different threads whole and in turn; a sink
    // must therefore not log a line that passes the threshold or call setLogSink, as this mutex
    // cannot be locked twice.
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(LogLevel::Error, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(LogLevel::Debug, format, args);
    va_end(args);
}

void logTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(LogLevel::Trace, format, args);
    va_end(args);
}

std::string escapeForLog(const std::string& text, size_t maxChars) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The limit counts bytes of the input, so escapes can make the kept part up to four times
    // longer.
    size_t kept = std::min(text.size(), maxChars);
    out.reserve(kept + 8);
    for (size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default:
                // ESC (0x1b) becomes \x1b: 0x1b >> 4 is 1 and 0x1b & 15 is 11, the digit b. Bytes
                // from 0x80 up pass unchanged, which leaves UTF-8 letters readable.
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (kept < text.size()) out += "...";
    return out;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    return std::exchange(sinkSlot(), std::move(sink));
}

LogLevel setLogLevel(LogLevel level) { return static_cast<LogLevel>(detail::logThreshold.exchange(static_cast<int>(level))); }
LogLevel getLogLevel() { return static_cast<LogLevel>(detail::logThreshold.load()); }

// Names match exactly, in lower case only; level keeps its value when false is returned.
bool parseLogLevel(const std::string& name, LogLevel& level) {
    static const std::pair<const char*, LogLevel> kNames[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug},  {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error},
    };
    for (const auto& [text, value] : kNames) {
        if (name == text) {
            level = value;
            return true;
        }
    }
    return false;
}

}  // namespace engine
