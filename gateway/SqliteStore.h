// The embedded backend: one SQLite file in WAL mode, one writer thread that commits writes in groups.
#pragma once

#include "gateway/GatewayStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace nubo::gateway {

class SqliteStatementCache;

// Writes queue up for the writer thread, which runs every write waiting at the start of a round in
// one transaction (each in its own savepoint, so one bad write spoils no other) and commits once with
// a full sync: many pushes share one fsync, and each `done` runs only after that commit. Reads use a
// pool of read-only connections, which WAL lets run beside the writer. Between rounds (at least every
// quarter second) the writer checks the file's data version, which only commits of other processes
// move (`nubo-gateway admin`), and then moves every list's change mark.
class SqliteStore final : public GatewayStore {
public:
    // Opens (creating when needed) the file and its schema; nullptr with `error` set on failure.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    // Finishes every queued write, then closes the connections.
    ~SqliteStore() override;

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
        void operator()(sqlite3* db) const;
    };
    using Connection = std::unique_ptr<sqlite3, Closer>;
    struct Job {
        std::function<WriteOutcome(SqliteStatementCache&)> run;
        WriteDone done;
        std::string changes;  // the list whose mark moves when the job stored something ("" for none)
        bool ownBest = false;  // a new best: not counted by `markBesideOwnBests`
    };
    class ReaderLease;

    explicit SqliteStore(std::string path);
    bool start(std::string& error);
    bool migrate(std::int64_t version, std::string& error);
    void enqueue(Job job);
    void writerLoop();
    void runRound(std::deque<Job>& round);
    std::int64_t dataVersion();
    void noticeOtherWriters();
    Connection openConnection(bool readOnly, std::string& error) const;
    // SQLite's quick_check of the whole file; false with `error` when it finds damage.
    bool checkIntegrity(sqlite3* db, std::string& error) const;
    Connection takeReader();
    void returnReader(Connection c);

    std::string path_;
    Connection writer_;
    // The writer's statements, prepared once: a round repeats the same few for every write. Declared
    // after the connection so that it goes first.
    std::unique_ptr<SqliteStatementCache> writerStatements_;
    std::int64_t lastReached_ = 0;  // writer thread only: the order in which scores were reached
    std::int64_t dataVersion_ = 0;  // writer thread only: the file's data version last seen

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread writerThread_;

    // The last round of writes did not commit: /healthz says no until one does (a probe write is
    // queued for that while nothing else comes).
    std::atomic<bool> writesFailing_{false};
    std::atomic<bool> probing_{false};
    std::atomic<bool> listVerified_{false};

    std::mutex readersMutex_;
    std::vector<Connection> readers_;

    std::mutex marksMutex_;
    std::map<std::string, std::uint64_t> marks_;
    std::map<std::string, std::uint64_t> ownBests_;  // the new bests among `marks_`
    std::uint64_t otherChanges_ = 0;  // commits of other processes seen: every list may have changed
};

}  // namespace nubo::gateway
