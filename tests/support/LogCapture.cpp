/*
 * Installs itself as the engine's log sink and stores each line under a mutex, since logging
 * threads and the test share the list. Construction saves the old sink and level and destruction
 * restores them, so nested captures must end in reverse order.
 */
#include "support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture(engine::LogLevel level) : previousLevel_(engine::setLogLevel(level)) {
    previous_ = engine::setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // The sink holds a pointer to this object, so it is replaced before the members it writes to
    // are destroyed.
    engine::setLogSink(std::move(previous_));
    engine::setLogLevel(previousLevel_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

// Looks within single lines, so text that spans two lines is not found.
bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

std::string LogCapture::joined() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
}

}  // namespace testsupport
