// Fixed-window event counts per key, in window order.
#include "gateway/WindowCounter.h"

#include <algorithm>

namespace nubo::gateway {

// Counts events per key with a list of windows in start order and a hash index from key to list
// node, both changed together under one mutex. The calls that take a time first drop expired
// windows from the front, so the counts they then read belong to running windows.
WindowCounter::WindowCounter(int maxEvents, double windowSeconds, std::size_t maxKeys)
    : maxEvents_(maxEvents), windowSeconds_(windowSeconds), maxKeys_(std::max<std::size_t>(maxKeys, 1)) {}

// With a 60-second window begun at 100, a call at 159 keeps it and one at 160 drops it.
void WindowCounter::expire(double now) {
    while (!order_.empty() && now - order_.front().start >= windowSeconds_) erase(order_.begin());
}

void WindowCounter::erase(Order::iterator it) {
    // The index entry goes first: its key is a view into the string that the list erase frees.
    index_.erase(std::string_view(it->key));
    order_.erase(it);
}

bool WindowCounter::blocked(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    expire(now);
    auto it = index_.find(key);
    return it != index_.end() && it->second->count >= maxEvents_;
}

void WindowCounter::record(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    expire(now);
    recordLocked(key, now);
}

bool WindowCounter::admit(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    expire(now);
    auto it = index_.find(key);
    if (it != index_.end() && it->second->count >= maxEvents_) return false;
    recordLocked(key, now);
    return true;
}

void WindowCounter::recordLocked(const std::string& key, double now) {
    // Past expire(), every window held is still running: a held key only counts on.
    if (auto it = index_.find(key); it != index_.end()) {
        ++it->second->count;
        return;
    }
    // `maxKeys_` is at least 1, so a full list has a front to erase.
    if (order_.size() >= maxKeys_) erase(order_.begin());
    order_.push_back(Window{key, 1, now});
    auto last = std::prev(order_.end());
    // The view must be of the node's own string, which outlives this call and never moves; `key`
    // may not.
    index_.emplace(std::string_view(last->key), last);
}

void WindowCounter::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) erase(it->second);
}

void WindowCounter::forgetOne(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end() && --it->second->count <= 0) erase(it->second);
}

std::size_t WindowCounter::size() {
    std::lock_guard lock(mutex_);
    return order_.size();
}

}  // namespace nubo::gateway
