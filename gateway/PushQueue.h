// The pushes waiting for the database, and when another run of batches is worth starting.
#pragma once

#include "gateway/GatewayStore.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace nubo::gateway {

// One push waiting to be stored, with whom to tell.
struct PendingPush {
    std::string gameId, name, tokenHash;
    std::int64_t score = 0;
    WriteDone done;
};

// Pushes wait here in the order they came; runs (each on a database connection of its own) take them
// in batches of up to `batchSize`. A push that finds no run out starts one at once, so a lone push
// never waits for company. While runs are out, another starts only once more than `waitingPerRun`
// pushes wait for each run already out, up to `maxRuns`: under a stream of pushes the batches stay
// large (each one costs the database a statement and a commit, and batches running side by side cost
// it more for each push) without a push waiting longer than the batch ahead of it. Whenever pushes
// wait, some run is out to take them. At most `bound` wait; past that a push is refused. Any thread.
class PushQueue {
public:
    PushQueue(std::size_t maxRuns, std::size_t batchSize, std::size_t waitingPerRun, std::size_t bound);

    enum class Added { refused, waiting, startRun };
    // Takes `push` unless `bound` pushes wait already (then it is left as it was, to be failed by the
    // caller). `startRun`: the caller must start a run (or call `runNotStarted`).
    Added add(PendingPush& push);
    // A run's next batch, in arrival order; empty when none wait, and the run has then ended.
    std::vector<PendingPush> take();
    // After a batch: true when pushes wait and the run goes on; false when none did and it ended.
    bool goOn();
    // A run that `add` asked for could not start. When no other run is out, every push waiting is
    // handed back (to be failed), since none would take them.
    std::deque<PendingPush> runNotStarted();
    std::size_t runs();

private:
    const std::size_t maxRuns_, batchSize_, waitingPerRun_, bound_;
    std::mutex mutex_;
    std::deque<PendingPush> waiting_;
    std::size_t runs_ = 0;
};

}  // namespace nubo::gateway
