/*
 * Keeps two lists, per-frame targets with a priority and timers in scheduling order, and steps
 * both from one scaled delta. Entries are shared and each frame walks copies of the lists, so a
 * callback can change the live lists without disturbing the loop. The removed flag makes the walk
 * skip entries dropped meanwhile. A separate list of paused targets makes whatever is scheduled
 * during a pause start out paused.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/MainThreadQueue.h"
#include "engine/Node.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    for (auto& u : updates_) {
        if (u->target == target && !u->removed) {
            u->priority = priority;
            return;
        }
    }
    auto entry = std::make_shared<UpdateEntry>(UpdateEntry{target, priority, paused || isTargetPaused(target)});
    // upper_bound puts the entry behind those of equal priority, so equals run in the order
    // scheduled: adding 0 to 0, 0, 5 inserts before the 5.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    updates_.insert(pos, entry);
}

void Scheduler::unscheduleUpdate(const void* target) {
    std::erase_if(updates_, [&](const std::shared_ptr<UpdateEntry>& u) {
        if (u->target != target) return false;
        u->removed = true;
        return true;
    });
}

void Scheduler::schedule(std::function<void(float)> callback, const void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    unschedule(key, target);
    auto t = std::make_shared<Timer>();
    t->callback = std::move(callback);
    t->target = target;
    t->key = key;
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->paused = paused || isTargetPaused(target);
    // Without a delay the first call comes after one full interval, as stepTimer() then skips its
    // delay branch.
    t->delayDone = delay <= 0.0f;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    std::erase_if(timers_, [&](const std::shared_ptr<Timer>& t) {
        if (t->target != target || t->key != key) return false;
        t->removed = true;
        return true;
    });
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const std::shared_ptr<Timer>& t) { return t->target == target && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    unscheduleUpdate(target);
    std::erase_if(timers_, [&](const std::shared_ptr<Timer>& t) {
        if (t->target != target) return false;
        t->removed = true;
        return true;
    });
    // Targets are known by address, so a leftover pause mark would make a new object at the same
    // address start paused.
    std::erase(pausedTargets_, target);
}

void Scheduler::pauseTarget(const void* target) {
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
    for (auto& u : updates_) {
        if (u->target == target) u->paused = true;
    }
    for (auto& t : timers_) {
        if (t->target == target) t->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    std::erase(pausedTargets_, target);
    for (auto& u : updates_) {
        if (u->target == target) u->paused = false;
    }
    for (auto& t : timers_) {
        if (t->target == target) t->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) { MainThreadQueue::getInstance().post(std::move(fn)); }

bool Scheduler::stepTimer(Timer& t, float dt) {
    // Returns true when the timer is finished.
    t.elapsed += dt;
    if (!t.delayDone) {
        if (t.elapsed < t.delay) return false;
        t.delayDone = true;
        float over = t.elapsed - t.delay;
        // Time beyond the delay counts towards the first interval: a delay of 1 reached at 1.25
        // passes 1 to the callback and keeps 0.25.
        t.elapsed = over;
        t.callback(t.delay);
        if (t.removed) return true;
        // The count is compared before it grows, so repeat 2 ends after the third call.
        if (t.timesExecuted++ >= t.repeat && t.repeat != kRepeatForever) return true;
        return false;
    }
    if (t.interval <= 0.0f || t.elapsed >= t.interval) {
        float fired = t.interval <= 0.0f ? t.elapsed : t.interval;
        // At most one call is made per step, and the rest carries over: interval 0.5 with 1.25
        // elapsed reports 0.5 and keeps 0.75, so the next step fires again.
        t.elapsed = t.interval <= 0.0f ? 0.0f : t.elapsed - t.interval;
        t.callback(fired);
        if (t.removed) return true;
        if (t.repeat != kRepeatForever && t.timesExecuted++ >= t.repeat) return true;
    }
    return false;
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    auto updates = updates_;
    for (auto& u : updates) {
        if (!u->removed && !u->paused) u->target->update(dt);
    }
    auto timers = timers_;
    for (auto& t : timers) {
        if (t->removed || t->paused) continue;
        if (stepTimer(*t, dt)) {
            t->removed = true;
            // Erased by pointer and not by key, so a new timer that the callback scheduled under
            // the same key survives.
            std::erase(timers_, t);
        }
    }
}

void Scheduler::clear() {
    // An update() in progress checks these flags in its copies and calls none of the remaining
    // entries.
    for (auto& u : updates_) u->removed = true;
    for (auto& t : timers_) t->removed = true;
    updates_.clear();
    timers_.clear();
    pausedTargets_.clear();
}

}  // namespace engine
