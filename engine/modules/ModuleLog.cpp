// The engine's log functions as a module has them (engine/Log.h): each line goes to the game's own
// log through the ModuleHost the module was opened with, which applies the game's level and sink. A
// module keeps no log of its own, so a line it writes reads as any other of the game's.
#include <cstdarg>
#include <cstdio>

#include "engine/Log.h"
#include "engine/modules/ModuleLog.h"

namespace engine {

namespace detail {
// Every line is handed on; the game's log decides which it writes.
std::atomic<int> logThreshold{static_cast<int>(LogLevel::Trace)};
}  // namespace detail

namespace {

// Set once, by the module's entry point, before anything logs.
std::atomic<void (*)(LogLevel, const char*)> hostLog{nullptr};

void write(LogLevel level, const char* format, va_list args) {
    auto sink = hostLog.load();
    if (!sink) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    sink(level, line);
}

}  // namespace

void useHostLog(const ModuleHost& host) { hostLog = host.log; }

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

}  // namespace engine
