// Checks a run's replay by playing it: the game's own headless binary, run as a separate process with
// "--headless --replay FILE --verify" (docs/replays.md), which prints "score N" and exits 0 when the
// run plays as recorded, or names the first frame where it went otherwise and exits 1.
//
// Each check gets a fresh temporary folder (the replay file, the game's data folder, HOME and the XDG
// folders all inside it; removed afterwards), an environment of its own (nothing of the gateway's is
// passed on), the gateway address of a closed port, and limits: CPU seconds and address space
// (setrlimit), the size of any file it writes, no core file, and a wall-clock limit after which it is
// killed. Where the kernel allows it, the process also starts in new, empty user and network
// namespaces, so it cannot reach any network at all. A bounded number of workers run checks; at most
// `maxQueued` wait, past that submit() refuses at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "gateway/WorkerPool.h"

namespace nubo::gateway {

struct VerifierLimits {
    std::string binary;            // the game's binary (nubo-connect)
    double cpuSeconds = 10;        // RLIMIT_CPU
    std::size_t memoryBytes = 768u << 20;  // RLIMIT_AS
    double wallSeconds = 30;       // killed after this long
    std::size_t maxReplayBytes = 1u << 20;
    std::size_t workers = 2;
    std::size_t maxQueued = 64;
};

struct Verdict {
    enum class Outcome { verified, refused, limit, failed };
    Outcome outcome = Outcome::failed;
    long long score = 0;  // verified: the score the run made
    std::string reason;   // refused, limit, failed: why (the game's own words for a divergence)
};

class ReplayVerifier {
public:
    explicit ReplayVerifier(VerifierLimits limits);

    using Done = std::function<void(const Verdict&)>;
    // Queues a check of `replay`; `done` runs once, on a worker thread, with the verdict. False (and
    // `done` never runs) when the queue is full.
    bool submit(std::string replay, Done done);
    // The check itself, on the calling thread (tests, the bench).
    Verdict verify(const std::string& replay) const;

    const VerifierLimits& limits() const { return limits_; }

private:
    VerifierLimits limits_;
    WorkerPool pool_;
};

}  // namespace nubo::gateway
