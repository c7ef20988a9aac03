// Counts events per key in a fixed window: failed logins per name or address, accounts per address.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace nubo::gateway {

// A key is `blocked` once it recorded `maxEvents` events in the window that began with its first
// event; the window then runs out `windowSeconds` after that first event and the count starts again.
// Time is handed in (steady seconds). Thread-safe; expired keys are dropped once `maxKeys` are held.
class WindowCounter {
public:
    WindowCounter(int maxEvents, double windowSeconds, std::size_t maxKeys = 100000);

    bool blocked(const std::string& key, double now);
    void record(const std::string& key, double now);
    // blocked() and then record() as one step, so two callers at once cannot both pass the last place.
    // False (nothing recorded) when blocked.
    bool admit(const std::string& key, double now);
    void clear(const std::string& key);
    // Takes back one recorded event (an attempt counted while it ran, which then succeeded).
    void forgetOne(const std::string& key);

private:
    struct Window {
        int count;
        double start;
    };
    bool blockedLocked(const std::string& key, double now);
    void recordLocked(const std::string& key, double now);

    int maxEvents_;
    double windowSeconds_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace nubo::gateway
