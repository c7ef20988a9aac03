// SQLite backend: schema, the reader pool and the group-committing writer thread.
#include "gateway/SqliteStore.h"

#include "gateway/NameRules.h"
#include "gateway/SqliteModeration.h"
#include "gateway/SqliteStatement.h"
#include "gateway/SqliteStatementCache.h"
#include "protocol/GatewayNames.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace nubo::gateway {

namespace {

constexpr int schemaVersion = 3;
constexpr int busyTimeoutMs = 5000;
// How often the writer looks for commits of other processes, so that lists show them within a second.
constexpr std::chrono::milliseconds otherWritersPoll{250};

const char* const schemaSql =
    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS accounts(name TEXT PRIMARY KEY, password_hash TEXT NOT NULL,"
    " token_hash TEXT NOT NULL, created_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(game_id TEXT NOT NULL, name TEXT NOT NULL REFERENCES accounts(name),"
    " score INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY(game_id, name));"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(game_id, score DESC, reached);";

// Version 2: the tokens of each account, one per device (accounts.token_hash is no longer written; its
// values moved here), and each name's confusable skeleton.
const char* const tokensSql =
    "ALTER TABLE accounts ADD COLUMN skeleton TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX accounts_skeleton ON accounts(skeleton);"
    "CREATE TABLE tokens(id INTEGER PRIMARY KEY, name TEXT NOT NULL REFERENCES accounts(name) ON DELETE CASCADE,"
    " token_hash TEXT NOT NULL, issued_at INTEGER NOT NULL);"
    "CREATE INDEX tokens_name ON tokens(name, token_hash);"
    "INSERT INTO tokens(name, token_hash, issued_at) SELECT name, token_hash, created_at FROM accounts"
    " WHERE token_hash <> '';"
    "UPDATE accounts SET token_hash = '';";

// Version 3: each best's verified best beside it (NULL until a replay of the row's account played
// as recorded), ranked by its own index for the lists of a gateway that checks replays.
const char* const verifiedSql =
    "ALTER TABLE scores ADD COLUMN verified INTEGER;"
    "ALTER TABLE scores ADD COLUMN verified_reached INTEGER;"
    "CREATE INDEX scores_verified_rank ON scores(game_id, verified DESC, verified_reached) WHERE verified IS NOT NULL;";

// The lists of a gateway that checks replays: verified bests only, in the order they were reached.
const char* const verifiedListSql =
    "SELECT name, verified FROM scores WHERE game_id = ?1 AND verified IS NOT NULL"
    " AND name NOT IN (SELECT name FROM banned_names) ORDER BY verified DESC, verified_reached LIMIT ?2 OFFSET ?3";

using Statement = SqliteStatement;

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// One statement without rows, kept by the connection for the next time.
bool exec(SqliteStatementCache& db, const char* sql) { return Statement(db, sql).step() == SQLITE_DONE; }

// Keeps the better of an inserted score and the one already there; gives the number of rows changed.
int upsertBest(SqliteStatementCache& db, const std::string& gameId, const std::string& name, std::int64_t score,
               std::int64_t reached) {
    Statement s(db,
                "INSERT INTO scores(game_id, name, score, reached) VALUES(?1, ?2, ?3, ?4)"
                " ON CONFLICT(game_id, name) DO UPDATE SET score = excluded.score, reached = excluded.reached"
                " WHERE scores.score < excluded.score");
    s.bind(1, gameId).bind(2, name).bind(3, score).bind(4, reached);
    if (s.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(db.db());
}

// Raises the verified best (and the best, when below it) of a row; a daily list's row, once there,
// stays as it is. Gives the number of rows changed, -1 on failure.
int upsertVerified(SqliteStatementCache& db, const std::string& gameId, const std::string& name, std::int64_t score,
                   std::int64_t reached) {
    Statement s(db, names::isDailyGame(gameId)
                        ? "INSERT INTO scores(game_id, name, score, reached, verified, verified_reached)"
                          " VALUES(?1, ?2, ?3, ?4, ?3, ?4) ON CONFLICT(game_id, name) DO NOTHING"
                        : "INSERT INTO scores(game_id, name, score, reached, verified, verified_reached)"
                          " VALUES(?1, ?2, ?3, ?4, ?3, ?4) ON CONFLICT(game_id, name) DO UPDATE SET"
                          " reached = CASE WHEN scores.score < excluded.score THEN excluded.reached ELSE scores.reached END,"
                          " score = MAX(scores.score, excluded.score), verified = excluded.verified,"
                          " verified_reached = excluded.verified_reached"
                          " WHERE scores.verified IS NULL OR scores.verified < excluded.verified");
    s.bind(1, gameId).bind(2, name).bind(3, score).bind(4, reached);
    if (s.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(db.db());
}

// Whether `tokenHash` is one of `name`'s tokens; nullopt when the statement failed.
std::optional<bool> holdsToken(SqliteStatementCache& db, const std::string& name, const std::string& tokenHash) {
    if (tokenHash.empty()) return false;
    Statement s(db, "SELECT 1 FROM tokens WHERE name = ?1 AND token_hash = ?2");
    s.bind(1, name).bind(2, tokenHash);
    int rc = s.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::nullopt;
}

// Whether a moderator banned `name`; nullopt when the statement failed.
std::optional<bool> isBanned(SqliteStatementCache& db, const std::string& name) {
    Statement s(db, "SELECT 1 FROM banned_names WHERE name = ?1");
    s.bind(1, name);
    int rc = s.step();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::nullopt;
}

// Adds a token and drops the oldest past the per-account bound.
bool issueToken(SqliteStatementCache& db, const std::string& name, const std::string& tokenHash, std::int64_t now) {
    Statement ins(db, "INSERT INTO tokens(name, token_hash, issued_at) VALUES(?1, ?2, ?3)");
    ins.bind(1, name).bind(2, tokenHash).bind(3, now);
    if (ins.step() != SQLITE_DONE) return false;
    Statement trim(db,
                   "DELETE FROM tokens WHERE name = ?1 AND id NOT IN"
                   " (SELECT id FROM tokens WHERE name = ?1 ORDER BY id DESC LIMIT ?2)");
    trim.bind(1, name).bind(2, static_cast<std::int64_t>(maxTokensPerAccount));
    return trim.step() == SQLITE_DONE;
}

// Moves the random account's score of a list to `to`; refused without the random account's token.
WriteOutcome moveRandomScore(SqliteStatementCache& db, const LinkRequest& r) {
    if (r.from.empty() || r.from == r.to) return WriteOutcome::unchanged;
    Statement a(db, "SELECT password_hash FROM accounts WHERE name = ?1");
    a.bind(1, r.from);
    int rc = a.step();
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && !a.text(0).empty())) return WriteOutcome::unchanged;
    if (rc != SQLITE_ROW) return WriteOutcome::failed;
    Statement s(db, "SELECT score, reached, verified, verified_reached FROM scores WHERE game_id = ?1 AND name = ?2");
    s.bind(1, r.gameId).bind(2, r.from);
    rc = s.step();
    if (rc == SQLITE_DONE) return WriteOutcome::unchanged;
    if (rc != SQLITE_ROW) return WriteOutcome::failed;
    std::optional<bool> owned = holdsToken(db, r.from, r.fromTokenHash);
    if (!owned) return WriteOutcome::failed;
    if (!*owned) return WriteOutcome::refused;
    std::int64_t score = s.integer(0);
    std::int64_t reached = s.integer(1);
    std::optional<std::int64_t> verified, verifiedReached;
    if (!s.isNull(2)) {
        verified = s.integer(2);
        verifiedReached = s.integer(3);
    }
    Statement del(db, "DELETE FROM scores WHERE game_id = ?1 AND name = ?2");
    del.bind(1, r.gameId).bind(2, r.from);
    if (del.step() != SQLITE_DONE) return WriteOutcome::failed;
    if (upsertBest(db, r.gameId, r.to, score, reached) < 0) return WriteOutcome::failed;
    // The verified best moves with it, keeping the better of the two as well.
    if (verified && upsertVerified(db, r.gameId, r.to, *verified, *verifiedReached) < 0) return WriteOutcome::failed;
    return WriteOutcome::stored;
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
    // SQLite opens a file it may not write read-only without a word, and reads a damaged one until a
    // query meets the damage: both would serve reads and fail every push. Refuse them at start.
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = path_ + " is read-only: the gateway must be able to write it (and its folder)";
        return false;
    }
    if (!checkIntegrity(db, error)) return false;
    // WAL with a full sync: every commit reaches the disk before its replies leave.
    if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL") ||
        !exec(db, "PRAGMA foreign_keys=ON") || !exec(db, schemaSql) || !exec(db, SqliteModeration::schemaSql)) {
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
        if (version < schemaVersion && !migrate(version, error)) return false;
    }
    // One real write, as every push will make one.
    if (!exec(db, "BEGIN IMMEDIATE") || !exec(db, "UPDATE schema_version SET version = version") ||
        !exec(db, "COMMIT")) {
        error = "cannot write " + path_ + ": " + sqlite3_errmsg(db);
        return false;
    }
    Statement last(db, "SELECT MAX(COALESCE(MAX(reached), 0), COALESCE(MAX(verified_reached), 0)) FROM scores");
    if (last.step() == SQLITE_ROW) lastReached_ = last.integer(0);
    writerStatements_ = std::make_unique<SqliteStatementCache>(db);
    dataVersion_ = dataVersion();
    writerThread_ = std::thread([this] { writerLoop(); });
    return true;
}

bool SqliteStore::migrate(std::int64_t version, std::string& error) {
    sqlite3* db = writer_.get();
    auto fail = [&](const char* what) {
        error = std::string("cannot ") + what + " the schema: " + sqlite3_errmsg(db);
        exec(db, "ROLLBACK");
        return false;
    };
    if (!exec(db, "BEGIN IMMEDIATE")) return fail("lock");
    if (version < 2) {
        if (!exec(db, tokensSql)) return fail("add tokens to");
        std::vector<std::string> names;
        {
            Statement all(db, "SELECT name FROM accounts");
            int rc;
            while ((rc = all.step()) == SQLITE_ROW) names.push_back(all.text(0));
            if (rc != SQLITE_DONE) return fail("read");
        }
        for (const auto& name : names) {
            Statement set(db, "UPDATE accounts SET skeleton = ?1 WHERE name = ?2");
            set.bind(1, NameRules::skeleton(name)).bind(2, name);
            if (set.step() != SQLITE_DONE) return fail("add skeletons to");
        }
    }
    if (version < 3 && !exec(db, verifiedSql)) return fail("add verified bests to");
    Statement del(db, "DELETE FROM schema_version");
    Statement ins(db, "INSERT INTO schema_version(version) VALUES(?1)");
    ins.bind(1, static_cast<std::int64_t>(schemaVersion));
    if (del.step() != SQLITE_DONE || ins.step() != SQLITE_DONE) return fail("record");
    if (!exec(db, "COMMIT")) return fail("commit");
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
    if (writesFailing_) {
        // Look again with one real write; until it commits the answer stays no.
        bool expected = false;
        if (probing_.compare_exchange_strong(expected, true))
            enqueue(Job{[](SqliteStatementCache& db) {
                            return exec(db, "UPDATE schema_version SET version = version") ? WriteOutcome::stored
                                                                                             : WriteOutcome::failed;
                        },
                        [this](WriteOutcome) { probing_ = false; }, ""});
        return false;
    }
    // Writes commit (the writer says so after every round) and a reader can be had. Nothing is run on
    // the reader: a statement without a table never touches the file, so preparing one on every probe
    // would cost the probe most of its time and tell nothing more.
    ReaderLease r(*this);
    return r.get() != nullptr;
}

bool SqliteStore::checkIntegrity(sqlite3* db, std::string& error) const {
    Statement check(db, "PRAGMA quick_check(1)");
    int rc = check.step();
    if (rc == SQLITE_ROW && check.text(0) == "ok") return true;
    std::string why = rc == SQLITE_ROW ? check.text(0) : sqlite3_errmsg(db);
    error = path_ + " is damaged (" + why + "): restore it from a backup";
    return false;
}

bool SqliteStore::findAccount(const std::string& name, std::optional<AccountRecord>& out) {
    out.reset();
    ReaderLease r(*this);
    if (!r.get()) return false;
    Statement s(r.get(),
                "SELECT (SELECT password_hash FROM accounts WHERE name = ?1),"
                " EXISTS(SELECT 1 FROM banned_names WHERE name = ?1)");
    s.bind(1, name);
    if (s.step() != SQLITE_ROW) return false;
    bool banned = s.integer(1) != 0;
    if (!s.isNull(0) || banned) out = AccountRecord{name, s.text(0), banned};
    return true;
}

bool SqliteStore::hasToken(const std::string& name, const std::string& tokenHash, bool& out) {
    out = false;
    ReaderLease r(*this);
    if (!r.get()) return false;
    SqliteStatementCache statements(r.get());  // readers keep no statements yet
    std::optional<bool> held = holdsToken(statements, name, tokenHash);
    if (held) out = *held;
    return held.has_value();
}

bool SqliteStore::topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                            std::vector<ScoreRow>& out) {
    out.clear();
    ReaderLease r(*this);
    if (!r.get()) return false;
    Statement s(r.get(), listVerified_ ? verifiedListSql : SqliteModeration::listSql);
    s.bind(1, gameId).bind(2, static_cast<std::int64_t>(limit)).bind(3, static_cast<std::int64_t>(offset));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(ScoreRow{s.text(0), s.integer(1)});
    return rc == SQLITE_DONE;
}

bool SqliteStore::changeMark(const std::string& gameId, std::uint64_t& out) {
    // One gateway serves the file (the writer is here), so an in-memory counter sees its own changes;
    // a moderator's, made from another process, are seen by the writer's poll of the data version.
    std::lock_guard lock(marksMutex_);
    out = marks_[gameId] + otherChanges_;
    return true;
}

bool SqliteStore::markBesideOwnBests(const std::string& gameId, std::uint64_t& out) {
    std::lock_guard lock(marksMutex_);
    out = marks_[gameId] - ownBests_[gameId] + otherChanges_;
    return true;
}

void SqliteStore::createAccount(const std::string& name, const std::string& passwordHash,
                                const std::string& tokenHash, std::int64_t now, WriteDone done) {
    enqueue(Job{[name, passwordHash, tokenHash, now](SqliteStatementCache& db) {
                    std::string skeleton = NameRules::skeleton(name);
                    if (skeleton.empty()) return WriteOutcome::failed;
                    Statement alike(db,
                                    "SELECT 1 FROM accounts WHERE skeleton = ?1 OR name = ?2"
                                    " UNION ALL SELECT 1 FROM banned_names WHERE name = ?2");
                    alike.bind(1, skeleton).bind(2, name);
                    int rc = alike.step();
                    if (rc == SQLITE_ROW) return WriteOutcome::refused;
                    if (rc != SQLITE_DONE) return WriteOutcome::failed;
                    Statement s(db,
                                "INSERT INTO accounts(name, password_hash, token_hash, created_at, skeleton)"
                                " VALUES(?1, ?2, '', ?3, ?4)");
                    s.bind(1, name).bind(2, passwordHash).bind(3, now).bind(4, skeleton);
                    if (s.step() != SQLITE_DONE) return WriteOutcome::failed;
                    if (!tokenHash.empty() && !issueToken(db, name, tokenHash, now)) return WriteOutcome::failed;
                    return WriteOutcome::stored;
                },
                std::move(done), ""});
}

void SqliteStore::link(const LinkRequest& request, WriteDone done) {
    enqueue(Job{[request](SqliteStatementCache& db) {
                    std::optional<bool> banned = isBanned(db, request.to);
                    if (!banned) return WriteOutcome::failed;
                    if (*banned) return WriteOutcome::refused;
                    WriteOutcome moved = moveRandomScore(db, request);
                    if (moved == WriteOutcome::failed || moved == WriteOutcome::refused) return moved;
                    if (!issueToken(db, request.to, request.newTokenHash, request.now)) return WriteOutcome::failed;
                    return WriteOutcome::stored;
                },
                std::move(done), request.gameId});
}

void SqliteStore::setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                          std::int64_t score, WriteDone done) {
    enqueue(Job{[this, gameId, name, tokenHash, score](SqliteStatementCache& db) {
                    std::optional<bool> owned = holdsToken(db, name, tokenHash);
                    std::optional<bool> banned = isBanned(db, name);
                    if (!owned || !banned) return WriteOutcome::failed;
                    if (!*owned || *banned) return WriteOutcome::refused;
                    int changed = upsertBest(db, gameId, name, score, lastReached_ + 1);
                    if (changed < 0) return WriteOutcome::failed;
                    if (changed == 0) return WriteOutcome::unchanged;
                    ++lastReached_;
                    return WriteOutcome::stored;
                },
                std::move(done), gameId, true});
}

void SqliteStore::listVerifiedOnly(bool on) { listVerified_ = on; }

void SqliteStore::setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) {
    enqueue(Job{[this, gameId, name, score](SqliteStatementCache& db) {
                    Statement account(db, "SELECT 1 FROM accounts WHERE name = ?1");
                    account.bind(1, name);
                    const int rc = account.step();
                    std::optional<bool> banned = isBanned(db, name);
                    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || !banned) return WriteOutcome::failed;
                    if (rc == SQLITE_DONE || *banned) return WriteOutcome::refused;
                    int changed = upsertVerified(db, gameId, name, score, lastReached_ + 1);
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
            // Woken by a write, or at the latest after a while to look for writes of other processes.
            queueReady_.wait_for(lock, otherWritersPoll, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_ && queue_.empty()) return;
            round.swap(queue_);
        }
        if (!round.empty()) runRound(round);
        noticeOtherWriters();
    }
}

std::int64_t SqliteStore::dataVersion() {
    Statement v(*writerStatements_, "PRAGMA data_version");
    return v.step() == SQLITE_ROW ? v.integer(0) : dataVersion_;
}

void SqliteStore::noticeOtherWriters() {
    // The file's data version moves only with commits of other connections: `nubo-gateway admin`.
    std::int64_t now = dataVersion();
    if (now == dataVersion_) return;
    dataVersion_ = now;
    std::lock_guard lock(marksMutex_);
    ++otherChanges_;
}

void SqliteStore::runRound(std::deque<Job>& round) {
    SqliteStatementCache& db = *writerStatements_;
    std::vector<WriteOutcome> outcomes(round.size(), WriteOutcome::failed);
    std::int64_t reachedBefore = lastReached_;
    bool committed = false;
    if (exec(db, "BEGIN IMMEDIATE")) {
        for (std::size_t i = 0; i < round.size(); ++i) {
            exec(db, "SAVEPOINT job");
            outcomes[i] = round[i].run(db);
            // A refused write stores nothing either, whatever it did before it saw the refusal.
            if (outcomes[i] == WriteOutcome::failed || outcomes[i] == WriteOutcome::refused) exec(db, "ROLLBACK TO job");
            exec(db, "RELEASE job");
        }
        committed = exec(db, "COMMIT");
        if (!committed) {
            std::fprintf(stderr, "nubo-gateway: commit failed: %s\n", sqlite3_errmsg(db.db()));
            exec(db, "ROLLBACK");
        }
    } else {
        std::fprintf(stderr, "nubo-gateway: cannot begin a write: %s\n", sqlite3_errmsg(db.db()));
    }
    if (!committed) {
        lastReached_ = reachedBefore;
        outcomes.assign(round.size(), WriteOutcome::failed);
    }
    // A write that failed inside a committed round met the database's own error (a full disk, an I/O
    // error): the rules' refusals are `refused`, never `failed`.
    writesFailing_ = std::find(outcomes.begin(), outcomes.end(), WriteOutcome::failed) != outcomes.end();
    {
        std::lock_guard lock(marksMutex_);
        for (std::size_t i = 0; i < round.size(); ++i)
            if (outcomes[i] == WriteOutcome::stored && !round[i].changes.empty()) {
                ++marks_[round[i].changes];
                if (round[i].ownBest) ++ownBests_[round[i].changes];
            }
    }
    for (std::size_t i = 0; i < round.size(); ++i) round[i].done(outcomes[i]);
}

}  // namespace nubo::gateway
