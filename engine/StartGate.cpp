#include "engine/StartGate.h"

#include <cstdlib>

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
    changed_.wait(lock, [&] { return !held_ || ending_ || cancelled.load(); });
    return !held_ && !ending_;
}

void StartGate::wake() {
    // Taken, however briefly, so that a waiter between its check and its sleep cannot miss the call.
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

bool StartGate::beginLoad() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit([] { StartGate::getInstance().end(); }); });
    std::lock_guard<std::mutex> lock(mutex_);
    if (ending_) return false;
    ++loads_;
    return true;
}

void StartGate::endLoad() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --loads_;
    }
    changed_.notify_all();
}

void StartGate::end() {
    std::unique_lock<std::mutex> lock(mutex_);
    ending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return loads_ == 0; });
}

}  // namespace engine
