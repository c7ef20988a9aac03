// Where work that would slow the game's first frame waits: the loading of the game's own modules
// (sound, HTTP). The game holds the gate from its start until its first frame is shown; anything else
// (tests, tools) finds it open, so their modules load at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace engine {

class StartGate {
public:
    static StartGate& getInstance();

    // Any thread. Waiters block from now on until release().
    void hold();
    // Any thread. Lets every waiter go; idempotent.
    void release();
    // Blocks until the gate is open or `cancelled` is set (and wake() called). True when it is open.
    bool wait(const std::atomic<bool>& cancelled);
    // Any thread: makes waiters look at their cancel flag again.
    void wake();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;  // guarded by mutex_
};

}  // namespace engine
