// The scale backend: PostgreSQL through libpq, shared by any number of gateway processes.
#pragma once

#include "gateway/DatabaseHealth.h"
#include "gateway/GatewayStore.h"
#include "gateway/PushQueue.h"
#include "gateway/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct pg_conn;

namespace nubo::gateway {

struct PostgresDb;

// A fixed pool of connections; each call borrows one for its statements and hands it back. The
// schema is created or migrated at open under an advisory lock, so processes starting together agree.
// Each write is its own transaction on one of the store's own threads, committed (and so durable, with
// the server's default synchronous_commit) before `done` runs there. Every connection keeps its
// statements prepared. A change raises its list's mark in the same transaction, in a row of its own
// connection's (so pushes of different connections, and processes, never wait for one another's row);
// a poller thread (its own connection) reads the sums every 200 ms, so `changeMark` never waits for the
// database and a cached list anywhere is renewed within a quarter second or so of a new best from any
// process (at once for this process's own). It reads each sum also without the rows of this process's
// own connections: `markBesideOwnBests` moves with other processes' changes and this one's links, not
// with the new bests its lists raise themselves. Pushes (`setBest`) waiting together go to the database
// as one statement, one commit for all of them (each push's outcome its own), so a stream of pushes
// costs the process and the database a round trip and a commit per batch rather than per push: a
// batch is taken by one of at most `poolSize` runs at a time, a run more starting only while enough
// pushes wait for it (`PushQueue`), and each run goes back in the line of the store's threads after
// each batch, so the other writes are never held up behind pushes. Every
// call has a time-out (see `open`); an outage is
// logged once when it starts and once when it ends, and `ping` answers from the latest calls without
// asking.
class PostgresStore final : public GatewayStore {
public:
    // `poolSize` connections serve the calls, one more the poller. `timeoutSeconds` bounds every call: connecting (connect_timeout), each statement on the server
    // (statement_timeout) and the wait for its answer here (a second more).
    static std::unique_ptr<PostgresStore> open(const std::string& url, std::size_t poolSize, int timeoutSeconds,
                                               std::string& error);
    ~PostgresStore() override;

    bool ping() override;
    bool findAccount(const std::string& name, std::optional<AccountRecord>& out) override;
    bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                   std::vector<ScoreRow>& out) override;
    bool changeMark(const std::string& gameId, std::uint64_t& out) override;
    bool markBesideOwnBests(const std::string& gameId, std::uint64_t& out) override;
    bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) override;
    void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                       std::int64_t now, WriteDone done) override;
    void link(const LinkRequest& request, WriteDone done) override;
    void setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash, std::int64_t score,
                 WriteDone done) override;
    void listVerifiedOnly(bool on) override;
    void setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) override;

private:
    struct Closer {
        void operator()(pg_conn* c) const;
    };
    using Connection = std::unique_ptr<pg_conn, Closer>;
    struct Pooled;
    class Lease;

    PostgresStore(std::size_t poolSize, int timeoutSeconds);
    bool migrate(const PostgresDb& c, std::string& error);
    // Reads every list's shared mark and whether the database takes writes; false on failure.
    bool pollMarks(const PostgresDb& c);
    void pollLoop();
    void listChanged(const std::string& gameId, bool newBest);
    // Notes which server process a pool connection's mark rows are under (after it connected).
    void track(Pooled& c);
    void later(std::function<void()> job, const WriteDone& done);
    // Stores one batch of the pushes waiting, then goes back in the line (or, when the line takes no
    // more, stores the next batch at once) until none wait.
    void drainPushes();
    // The batch in one statement; each push's outcome, all failed when the statement failed.
    std::vector<WriteOutcome> storeBests(const std::vector<PendingPush>& batch);
    std::unique_ptr<Pooled> take();
    void give(std::unique_ptr<Pooled> c);

    int timeout_;
    DatabaseHealth health_;
    std::atomic<bool> writable_{true};
    std::atomic<bool> listVerified_{false};

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Pooled>> idle_;

    std::mutex marksMutex_;
    std::map<std::string, std::uint64_t> polledMarks_;   // as the poller last read them
    std::map<std::string, std::uint64_t> polledOthers_;  // the same without this process's own rows
    std::set<int> ownWriters_;                           // the server processes of the pool's connections
    std::map<std::string, std::uint64_t> localChanges_;  // this process's committed changes, counted at once
    std::map<std::string, std::uint64_t> localBests_;    // the new bests among them

    PushQueue pushes_;  // pushes waiting for a batch, and the runs of drainPushes queued or running

    std::unique_ptr<Pooled> pollerConnection_;
    std::mutex pollMutex_;
    std::condition_variable pollWake_;
    bool stopping_ = false;
    std::thread poller_;
    WorkerPool writes_;  // last: its threads finish the queued writes before the members they use go
};

}  // namespace nubo::gateway
