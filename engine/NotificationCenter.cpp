/*
 * Keeps one list of shared observer records; a removal marks the record before dropping it, so a
 * delivery under way, which works from its own copy of the list, passes over it.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter instance;
    return instance;
}

// Duplicates are not checked: the same target and name registered twice is called twice per post,
// and removeObserver drops both.
void NotificationCenter::addObserver(const void* target, const std::string& name, Callback callback) {
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(callback)}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target || o->name != name) return false;
        o->removed = true;
        return true;
    });
}

size_t NotificationCenter::removeAllObservers(const void* target) {
    return std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        if (o->target != target) return false;
        o->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const std::string& name, const Value& object) {
    // A snapshot keeps the iteration valid while callbacks change the list; the shared flag tells
    // which snapshot entries were removed meanwhile.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_) {
        if (o->name == name) snapshot.push_back(o);
    }
    for (const auto& o : snapshot) {
        if (!o->removed) o->callback(object);
    }
}

void NotificationCenter::reset() {
    // Needed when a callback calls reset: the rest of that delivery's snapshot is then skipped.
    for (auto& o : observers_) o->removed = true;
    observers_.clear();
}

}  // namespace engine
