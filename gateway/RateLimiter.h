// A token bucket per client address: the per-address request rate limit.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace nubo::gateway {

// Each key may spend `burst` requests at once and regains `perSecond` a second. Time is handed in
// (seconds of a steady clock), so tests step it. A rate of 0 allows everything. Thread-safe; the
// table forgets keys whose bucket is full again once it holds `maxKeys`.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t maxKeys = 100000);

    bool allow(const std::string& key, double now);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    void prune(double now);

    double perSecond_;
    double burst_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace nubo::gateway
