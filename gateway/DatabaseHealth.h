// Whether the database answers, and one log line when that changes, however many calls fail.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace nubo::gateway {

// Every call that reaches the database reports here: `failed` for a connection that broke or a
// call that timed out, `succeeded` for an answer. During an outage thousands of calls may fail in a
// second; only the change of state is logged ("database unavailable: WHY", then "database available
// again"). Any thread.
class DatabaseHealth {
public:
    bool up() const { return up_.load(std::memory_order_relaxed); }
    void failed(const std::string& why);
    void succeeded();

private:
    std::atomic<bool> up_{true};
    std::mutex logMutex_;  // keeps the line order the same as the order of the changes
};

}  // namespace nubo::gateway
