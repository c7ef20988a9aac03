// Collects the engine's log lines for the life of one test (down to the debug level unless told),
// then puts the previous sink and level back.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

class LogCapture {
public:
    explicit LogCapture(engine::LogLevel level = engine::LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines may arrive from worker threads; these take a snapshot.
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    std::string joined() const;
    // Forgets the lines so far.
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    engine::LogSink previous_;
    engine::LogLevel previousLevel_;
};

}  // namespace testsupport
