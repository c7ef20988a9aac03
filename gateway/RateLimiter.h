// A token bucket per client address: the per-address request rate limit.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nubo::gateway {

// Each key may spend `burst` requests at once and regains `perSecond` a second. Time is handed in
// (seconds of a steady clock, never going back), so tests step it. A rate of 0 allows everything.
// Thread-safe, O(1) (amortised) per call however many keys are held: buckets are kept in the order
// they were last used, so those that have had time to fill up again (and so equal a new one) are at
// the front and leave first. At most `maxKeys` are held; past that the longest unused leaves.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t maxKeys = 100000);

    bool allow(const std::string& key, double now);
    // How many keys are held now.
    std::size_t size();

private:
    struct Bucket {
        std::string key;
        double tokens;
        double at;
    };
    using Order = std::list<Bucket>;
    void erase(Order::iterator it);

    double perSecond_;
    double burst_;
    double refillSeconds_;  // from empty to full
    std::size_t maxKeys_;
    std::mutex mutex_;
    Order order_;  // least recently used first
    std::unordered_map<std::string_view, Order::iterator> index_;
};

}  // namespace nubo::gateway
