#include "engine/StartGate.h"

namespace engine {

StartGate& StartGate::getInstance() {
    static StartGate gate;
    return gate;
}

void StartGate::hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void StartGate::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

bool StartGate::wait(const std::atomic<bool>& cancelled) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !held_ || cancelled.load(); });
    return !held_;
}

void StartGate::wake() {
    // Taken, however briefly, so that a waiter between its check and its sleep cannot miss the call.
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

}  // namespace engine
