// Token buckets per key, in the order they were last used.
#include "gateway/RateLimiter.h"

#include <algorithm>

namespace nubo::gateway {

// A burst below 1 is raised to 1, since such a bucket could never pay for a request. Members
// initialise in declaration order, so the refill time uses the raised burst: 10 tokens at 2 a
// second take 5 s.
RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxKeys)
    : perSecond_(perSecond),
      burst_(std::max(burst, 1.0)),
      refillSeconds_(perSecond > 0 ? burst_ / perSecond : 0),
      maxKeys_(std::max<std::size_t>(maxKeys, 1)) {}

void RateLimiter::erase(Order::iterator it) {
    // The index key is a view into the bucket's own string, so the entry goes before the bucket
    // does.
    index_.erase(std::string_view(it->key));
    order_.erase(it);
}

bool RateLimiter::allow(const std::string& key, double now) {
    if (perSecond_ <= 0) return true;
    std::lock_guard lock(mutex_);
    while (!order_.empty() && now - order_.front().at >= refillSeconds_) erase(order_.begin());
    Order::iterator b;
    if (auto it = index_.find(key); it != index_.end()) {
        b = it->second;
        order_.splice(order_.end(), order_, b);  // iterators stay valid
    } else {
        if (order_.size() >= maxKeys_) erase(order_.begin());
        order_.push_back(Bucket{key, burst_, now});
        b = std::prev(order_.end());
        index_.emplace(std::string_view(b->key), b);
    }
    // With 2 a second, a burst of 5 and 1 token left, 1.5 s later there are 4.
    b->tokens = std::min(burst_, b->tokens + std::max(0.0, now - b->at) * perSecond_);
    b->at = now;
    if (b->tokens < 1) return false;
    b->tokens -= 1;
    return true;
}

std::size_t RateLimiter::size() {
    std::lock_guard lock(mutex_);
    return order_.size();
}

}  // namespace nubo::gateway
