// Where work that would slow the game's first frame waits: the loading of the game's own modules
// (sound, HTTP). The game holds the gate from its start until its first frame is shown; anything else
// (tests, tools) finds it open, so their modules load at once.
//
// A load must not run while the process ends: the libraries it initialises (TLS, sound servers) may
// already have been cleaned up by their exit handlers. So the first load registers an exit handler,
// which runs before those of the libraries initialised earlier: from then on no load starts (waiters
// are let go as cancelled), and the exit waits for the loads under way.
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

    // A loader, once through the gate, brackets its load with these: false when the process is ending
    // (then it must not load, and must not call endLoad).
    bool beginLoad();
    void endLoad();

private:
    // At exit: no load starts from now on; returns once the loads under way are done.
    void end();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;    // guarded by mutex_
    bool ending_ = false;  // guarded by mutex_
    int loads_ = 0;        // guarded by mutex_: loads under way
};

}  // namespace engine
