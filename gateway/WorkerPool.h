// A few threads for slow work that must not run on an event loop (password hashing), with a bounded queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nubo::gateway {

// `threads` workers take jobs in the order they were posted. At most `maxQueued` jobs wait; past that
// `tryPost` refuses, so a flood of slow requests is answered at once instead of queueing without end.
// The destructor runs the jobs still queued, then joins.
class WorkerPool {
public:
    WorkerPool(std::size_t threads, std::size_t maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False, and `job` dropped without running, when the queue is full. Any thread.
    bool tryPost(std::function<void()> job);
    // How many jobs wait for a thread now.
    std::size_t queued();

private:
    void work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace nubo::gateway
