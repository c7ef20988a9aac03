// The pushes' queue and its runs.
#include "gateway/PushQueue.h"

#include <algorithm>

namespace nubo::gateway {

PushQueue::PushQueue(std::size_t maxRuns, std::size_t batchSize, std::size_t waitingPerRun, std::size_t bound)
    : maxRuns_(std::max<std::size_t>(maxRuns, 1)),
      batchSize_(std::max<std::size_t>(batchSize, 1)),
      waitingPerRun_(std::max<std::size_t>(waitingPerRun, 1)),
      bound_(bound) {}

PushQueue::Added PushQueue::add(PendingPush& push) {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= bound_) return Added::refused;
    // The bound is tested before the move, so a refused push still has its `done` for the caller
    // to use.
    waiting_.push_back(std::move(push));
    // With none out, any push starts one; else only a queue deeper than the runs out will take soon.
    if (runs_ >= maxRuns_ || waiting_.size() <= runs_ * waitingPerRun_) return Added::waiting;
    // Counted before the run exists, under the lock that saw the need, so a push added meanwhile
    // does not ask for it again. With `waitingPerRun` 10 and one run out, the 11th waiting push
    // gets here.
    ++runs_;
    return Added::startRun;
}

std::vector<PendingPush> PushQueue::take() {
    std::vector<PendingPush> batch;
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
        // The run is counted off here, so a caller handed an empty batch must not call `goOn` as
        // well. Emptiness and count change under one lock: a later push sees the lower count.
        --runs_;
        return batch;
    }
    const std::size_t n = std::min(batchSize_, waiting_.size());
    batch.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    return batch;
}

bool PushQueue::goOn() {
    std::lock_guard lock(mutex_);
    if (!waiting_.empty()) return true;
    --runs_;
    return false;
}

std::deque<PendingPush> PushQueue::runNotStarted() {
    std::deque<PendingPush> orphans;
    std::lock_guard lock(mutex_);
    // Takes back the count made in `add`.
    if (--runs_ == 0) orphans.swap(waiting_);
    return orphans;
}

std::size_t PushQueue::runs() {
    std::lock_guard lock(mutex_);
    return runs_;
}

}  // namespace nubo::gateway
