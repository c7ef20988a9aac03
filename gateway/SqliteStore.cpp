// SQLite backend: schema, the reader pool and the group-committing writer thread.
#include "gateway/SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <sys/stat.h>

namespace nubo::gateway {

namespace {

constexpr int schemaVersion = 1;
constexpr int busyTimeoutMs = 5000;

const char* const schemaSql =
    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS accounts(name TEXT PRIMARY KEY, password_hash TEXT NOT NULL,"
    " token_hash TEXT NOT NULL, created_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(game_id TEXT NOT NULL, name TEXT NOT NULL REFERENCES accounts(name),"
    " score INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY(game_id, name));"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(game_id, score DESC, reached);";

// One prepared statement, finalized when it goes out of scope; values are always bound, never spliced.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Keeps the better of an inserted score and the one already there; gives the number of rows changed.
int upsertBest(sqlite3* db, const std::string& gameId, const std::string& name, std::int64_t score,
               std::int64_t reached) {
    Statement s(db,
                "INSERT INTO scores(game_id, name, score, reached) VALUES(?1, ?2, ?3, ?4)"
                " ON CONFLICT(game_id, name) DO UPDATE SET score = excluded.score, reached = excluded.reached"
                " WHERE scores.score < excluded.score");
    s.bind(1, gameId).bind(2, name).bind(3, score).bind(4, reached);
    if (s.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(db);
}

}  // namespace

class SqliteStore::ReaderLease {
public:
    explicit ReaderLease(SqliteStore& store) : store_(store), conn_(store.takeReader()) {}
    ~ReaderLease() {
        if (conn_) store_.returnReader(std::move(conn_));
    }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;
    sqlite3* get() const { return conn_.get(); }

private:
    SqliteStore& store_;
    Connection conn_;
};

void SqliteStore::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    if (!store->start(error)) return nullptr;
    return store;
}

SqliteStore::Connection SqliteStore::openConnection(bool readOnly, std::string& error) const {
    sqlite3* raw = nullptr;
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, flags, nullptr);
    Connection c(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path_ + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return c;
}

bool SqliteStore::start(std::string& error) {
    writer_ = openConnection(false, error);
    if (!writer_) return false;
    // The file holds password hashes: owner only. SQLite gives the -wal and -shm files it makes the
    // mode of the database file, and ones left by an earlier run are closed here too.
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod((path_ + suffix).c_str(), S_IRUSR | S_IWUSR);
    sqlite3* db = writer_.get();
    // WAL with a full sync: every commit reaches the disk before its replies leave.
    if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL") ||
        !exec(db, "PRAGMA foreign_keys=ON") || !exec(db, schemaSql)) {
        error = std::string("cannot prepare the database: ") + sqlite3_errmsg(db);
        return false;
    }
    {
        Statement v(db, "SELECT MAX(version) FROM schema_version");
        if (v.step() != SQLITE_ROW) {
            error = std::string("cannot read the schema version: ") + sqlite3_errmsg(db);
            return false;
        }
        std::int64_t version = v.integer(0);
        if (version > schemaVersion) {
            error = "the database was made by a newer gateway (schema " + std::to_string(version) + ")";
            return false;
        }
        if (version == 0) {
            Statement ins(db, "INSERT INTO schema_version(version) VALUES(?1)");
            ins.bind(1, static_cast<std::int64_t>(schemaVersion));
            if (ins.step() != SQLITE_DONE) {
                error = std::string("cannot write the schema version: ") + sqlite3_errmsg(db);
                return false;
            }
        }
    }
    Statement last(db, "SELECT COALESCE(MAX(reached), 0) FROM scores");
    if (last.step() == SQLITE_ROW) lastReached_ = last.integer(0);
    writerThread_ = std::thread([this] { writerLoop(); });
    return true;
}

SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    if (writerThread_.joinable()) writerThread_.join();
    if (writer_) exec(writer_.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
}

SqliteStore::Connection SqliteStore::takeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            Connection c = std::move(readers_.back());
            readers_.pop_back();
            return c;
        }
    }
    std::string error;
    Connection c = openConnection(true, error);
    if (!c) std::fprintf(stderr, "nubo-gateway: %s\n", error.c_str());
    return c;
}

void SqliteStore::returnReader(Connection c) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(c));
}

bool SqliteStore::ping() {
    ReaderLease r(*this);
    if (!r.get()) return false;
    Statement s(r.get(), "SELECT 1");
    return s.step() == SQLITE_ROW;
}

bool SqliteStore::findAccount(const std::string& name, std::optional<AccountRecord>& out) {
    out.reset();
    ReaderLease r(*this);
    if (!r.get()) return false;
    Statement s(r.get(), "SELECT password_hash FROM accounts WHERE name = ?1");
    s.bind(1, name);
    int rc = s.step();
    if (rc == SQLITE_ROW) out = AccountRecord{name, s.text(0)};
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool SqliteStore::topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                            std::vector<ScoreRow>& out) {
    out.clear();
    ReaderLease r(*this);
    if (!r.get()) return false;
    Statement s(r.get(),
                "SELECT name, score FROM scores WHERE game_id = ?1 ORDER BY score DESC, reached LIMIT ?2 OFFSET ?3");
    s.bind(1, gameId).bind(2, static_cast<std::int64_t>(limit)).bind(3, static_cast<std::int64_t>(offset));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(ScoreRow{s.text(0), s.integer(1)});
    return rc == SQLITE_DONE;
}

bool SqliteStore::changeMark(const std::string& gameId, std::uint64_t& out) {
    // One process owns the file (the writer is here), so an in-memory counter sees every change.
    std::lock_guard lock(marksMutex_);
    out = marks_[gameId];
    return true;
}

void SqliteStore::createAccount(const std::string& name, const std::string& passwordHash,
                                const std::string& tokenHash, std::int64_t now, WriteDone done) {
    enqueue(Job{[name, passwordHash, tokenHash, now](sqlite3* db) {
                    Statement s(db,
                                "INSERT INTO accounts(name, password_hash, token_hash, created_at)"
                                " VALUES(?1, ?2, ?3, ?4) ON CONFLICT(name) DO NOTHING");
                    s.bind(1, name).bind(2, passwordHash).bind(3, tokenHash).bind(4, now);
                    if (s.step() != SQLITE_DONE) return WriteOutcome::failed;
                    return sqlite3_changes(db) == 1 ? WriteOutcome::stored : WriteOutcome::refused;
                },
                std::move(done), ""});
}

void SqliteStore::linkScores(const std::string& gameId, const std::string& from, const std::string& to,
                             WriteDone done) {
    enqueue(Job{[gameId, from, to](sqlite3* db) {
                    if (from == to) return WriteOutcome::unchanged;
                    Statement a(db, "SELECT password_hash FROM accounts WHERE name = ?1");
                    a.bind(1, from);
                    int rc = a.step();
                    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && !a.text(0).empty())) return WriteOutcome::unchanged;
                    if (rc != SQLITE_ROW) return WriteOutcome::failed;
                    Statement s(db, "SELECT score, reached FROM scores WHERE game_id = ?1 AND name = ?2");
                    s.bind(1, gameId).bind(2, from);
                    rc = s.step();
                    if (rc == SQLITE_DONE) return WriteOutcome::unchanged;
                    if (rc != SQLITE_ROW) return WriteOutcome::failed;
                    std::int64_t score = s.integer(0);
                    std::int64_t reached = s.integer(1);
                    Statement del(db, "DELETE FROM scores WHERE game_id = ?1 AND name = ?2");
                    del.bind(1, gameId).bind(2, from);
                    if (del.step() != SQLITE_DONE) return WriteOutcome::failed;
                    if (upsertBest(db, gameId, to, score, reached) < 0) return WriteOutcome::failed;
                    return WriteOutcome::stored;
                },
                std::move(done), gameId});
}

void SqliteStore::setBest(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) {
    enqueue(Job{[this, gameId, name, score](sqlite3* db) {
                    Statement a(db, "SELECT 1 FROM accounts WHERE name = ?1");
                    a.bind(1, name);
                    int rc = a.step();
                    if (rc == SQLITE_DONE) return WriteOutcome::refused;
                    if (rc != SQLITE_ROW) return WriteOutcome::failed;
                    int changed = upsertBest(db, gameId, name, score, lastReached_ + 1);
                    if (changed < 0) return WriteOutcome::failed;
                    if (changed == 0) return WriteOutcome::unchanged;
                    ++lastReached_;
                    return WriteOutcome::stored;
                },
                std::move(done), gameId});
}

void SqliteStore::enqueue(Job job) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(job));
    }
    queueReady_.notify_one();
}

void SqliteStore::writerLoop() {
    for (;;) {
        std::deque<Job> round;
        {
            std::unique_lock lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            round.swap(queue_);
        }
        runRound(round);
    }
}

void SqliteStore::runRound(std::deque<Job>& round) {
    sqlite3* db = writer_.get();
    std::vector<WriteOutcome> outcomes(round.size(), WriteOutcome::failed);
    std::int64_t reachedBefore = lastReached_;
    bool committed = false;
    if (exec(db, "BEGIN IMMEDIATE")) {
        for (std::size_t i = 0; i < round.size(); ++i) {
            exec(db, "SAVEPOINT job");
            outcomes[i] = round[i].run(db);
            if (outcomes[i] == WriteOutcome::failed) exec(db, "ROLLBACK TO job");
            exec(db, "RELEASE job");
        }
        committed = exec(db, "COMMIT");
        if (!committed) {
            std::fprintf(stderr, "nubo-gateway: commit failed: %s\n", sqlite3_errmsg(db));
            exec(db, "ROLLBACK");
        }
    } else {
        std::fprintf(stderr, "nubo-gateway: cannot begin a write: %s\n", sqlite3_errmsg(db));
    }
    if (!committed) {
        lastReached_ = reachedBefore;
        outcomes.assign(round.size(), WriteOutcome::failed);
    }
    {
        std::lock_guard lock(marksMutex_);
        for (std::size_t i = 0; i < round.size(); ++i)
            if (outcomes[i] == WriteOutcome::stored && !round[i].changes.empty()) ++marks_[round[i].changes];
    }
    for (std::size_t i = 0; i < round.size(); ++i) round[i].done(outcomes[i]);
}

}  // namespace nubo::gateway
