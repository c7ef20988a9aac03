// Timing the calls of a store.
#include "gateway/TimedStore.h"

#include <chrono>

namespace nubo::gateway {

namespace {

using Clock = std::chrono::steady_clock;

// Seconds as a double, from the steady clock, so a change of the system time can't bend a
// measurement.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

// Runs the read on the caller's thread and returns its result unchanged. The lambdas passed in may
// capture by reference because they are finished before this returns. Failed reads are counted as
// well; `false` files the time under reads.
template <class Read>
bool TimedStore::timedRead(Read read) {
    auto start = Clock::now();
    bool ok = read();
    metrics_.database(false, since(start));
    return ok;
}

// Wraps `done` so that the time is recorded when the store reports the outcome, not when the write
// call returns. The clock starts as the wrapper is built, just before the inner call, so for a
// store that queues its writes the time includes the wait and the commit. The wrapper holds
// `this`, so this object and its metrics must outlive every pending write.
WriteDone TimedStore::timedDone(WriteDone done) {
    return [this, start = Clock::now(), done = std::move(done)](WriteOutcome o) {
        // Recorded before `done` runs, so the caller's own work is not part of the time. The
        // outcome makes no difference here: refused and failed writes count too.
        metrics_.database(true, since(start));
        done(o);
    };
}

bool TimedStore::ping() {
    return timedRead([&] { return inner_.ping(); });
}

bool TimedStore::findAccount(const std::string& name, std::optional<AccountRecord>& out) {
    return timedRead([&] { return inner_.findAccount(name, out); });
}

bool TimedStore::topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                           std::vector<ScoreRow>& out) {
    return timedRead([&] { return inner_.topScores(gameId, offset, limit, out); });
}

bool TimedStore::changeMark(const std::string& gameId, std::uint64_t& out) {
    return timedRead([&] { return inner_.changeMark(gameId, out); });
}

// Read beside the change mark, which is timed already.
bool TimedStore::markBesideOwnBests(const std::string& gameId, std::uint64_t& out) {
    return inner_.markBesideOwnBests(gameId, out);
}

bool TimedStore::hasToken(const std::string& name, const std::string& tokenHash, bool& out) {
    return timedRead([&] { return inner_.hasToken(name, tokenHash, out); });
}

void TimedStore::createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                               std::int64_t now, WriteDone done) {
    // The argument is evaluated before the call, so the clock is running when the inner store gets
    // the write.
    inner_.createAccount(name, passwordHash, tokenHash, now, timedDone(std::move(done)));
}

void TimedStore::link(const LinkRequest& request, WriteDone done) { inner_.link(request, timedDone(std::move(done))); }

void TimedStore::setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                         std::int64_t score, WriteDone done) {
    inner_.setBest(gameId, name, tokenHash, score, timedDone(std::move(done)));
}

void TimedStore::setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) {
    inner_.setVerified(gameId, name, score, timedDone(std::move(done)));
}

}  // namespace nubo::gateway
