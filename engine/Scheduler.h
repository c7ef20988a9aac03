// Per-frame steps and timed callbacks, all run on the main thread by the director's frame.
//
// Targets are identified by address; a target is expected to unschedule itself before it dies (nodes
// do so in cleanup and in their destructor). Scheduling and unscheduling from inside a callback is safe:
// an entry removed during a frame is not called again, one added during a frame first runs next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    // target->update(dt) every frame; lower priority runs first.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(const void* target);

    // Calls callback(elapsed) after delay, then every interval (0: every frame), repeat more times
    // (0: once; kRepeatForever). Re-scheduling an existing key replaces its timing.
    void schedule(std::function<void(float)> callback, const void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Queues a function for the main thread (any thread may call it); runs at the start of a frame.
    static void performFunctionInMainThread(std::function<void()> fn);

    // One frame: update steps in priority order, then timers in the order they were scheduled.
    void update(float dt);

    // Time multiplier for everything scheduled (1 normally).
    void setTimeScale(float s) { timeScale_ = s; }

    void clear();

private:
    struct UpdateEntry {
        Node* target;
        int priority;
        bool paused;
        bool removed = false;
    };
    struct Timer {
        std::function<void(float)> callback;
        const void* target;
        std::string key;
        float interval;
        unsigned repeat;
        float delay;
        bool paused;
        float elapsed = 0.0f;
        bool delayDone = false;
        unsigned timesExecuted = 0;
        bool removed = false;
    };

    bool stepTimer(Timer& t, float dt);

    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<const void*> pausedTargets_;
    float timeScale_ = 1.0f;
};

}  // namespace engine
