// Fixed-window event counts per key.
#include "gateway/WindowCounter.h"

namespace nubo::gateway {

WindowCounter::WindowCounter(int maxEvents, double windowSeconds, std::size_t maxKeys)
    : maxEvents_(maxEvents), windowSeconds_(windowSeconds), maxKeys_(maxKeys) {}

bool WindowCounter::blocked(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    return blockedLocked(key, now);
}

bool WindowCounter::blockedLocked(const std::string& key, double now) {
    auto it = windows_.find(key);
    if (it == windows_.end()) return false;
    if (now - it->second.start >= windowSeconds_) {
        windows_.erase(it);
        return false;
    }
    return it->second.count >= maxEvents_;
}

void WindowCounter::record(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    recordLocked(key, now);
}

bool WindowCounter::admit(const std::string& key, double now) {
    std::lock_guard lock(mutex_);
    if (blockedLocked(key, now)) return false;
    recordLocked(key, now);
    return true;
}

void WindowCounter::recordLocked(const std::string& key, double now) {
    if (windows_.size() >= maxKeys_)
        std::erase_if(windows_, [&](const auto& kv) { return now - kv.second.start >= windowSeconds_; });
    auto [it, fresh] = windows_.try_emplace(key, Window{0, now});
    if (!fresh && now - it->second.start >= windowSeconds_) it->second = Window{0, now};
    ++it->second.count;
}

void WindowCounter::clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    windows_.erase(key);
}

void WindowCounter::forgetOne(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key);
    if (it != windows_.end() && --it->second.count <= 0) windows_.erase(it);
}

}  // namespace nubo::gateway
