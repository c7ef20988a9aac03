// Functions that worker threads hand to the main thread. The director runs everything queued at the
// start of the next frame, in the order posted; game code therefore never needs a lock.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    // Any thread. The function runs on the main thread at the start of the next frame.
    void post(std::function<void()> fn);
    // Main thread: runs what was queued before this call (functions queued meanwhile wait a frame).
    // Returns how many ran.
    size_t runPending();
    size_t pendingCount() const;
    // Drops everything queued (tests, shutdown).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
