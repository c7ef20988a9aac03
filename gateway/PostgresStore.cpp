// PostgreSQL backend: pool, schema migration and the same queries as the embedded backend.
#include "gateway/PostgresStore.h"

#include "gateway/NameRules.h"
#include "gateway/PostgresModeration.h"

#include "gateway/PostgresCall.h"
#include "gateway/PostgresStatements.h"
#include "protocol/GatewayNames.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace nubo::gateway {

// A connection with what every statement on it needs: its time-out, the health to report to and the
// statements it keeps prepared (none kept when null).
struct PostgresDb {
    pg_conn* conn;
    int timeout;
    DatabaseHealth* health;
    PostgresStatements* statements = nullptr;
};

// A connection of the pool or the poller's, with its prepared statements.
struct PostgresStore::Pooled {
    Connection conn;
    PostgresStatements statements;
    int writer = 0;  // the server process its mark rows are under, as the store tracks it
    // Reconnects a connection that broke or was cut off after a time-out; false when it failed.
    bool ready(int timeout) {
        if (PQstatus(conn.get()) == CONNECTION_OK) return true;
        statements.forget();  // a new session holds none of them
        return PostgresCall::reconnect(conn.get(), timeout);
    }
    PostgresDb db(int timeout, DatabaseHealth& health) { return PostgresDb{conn.get(), timeout, &health, &statements}; }
};

namespace {

constexpr int schemaVersion = 4;
constexpr long long migrationLock = 8320;  // advisory lock id held while the schema is made
constexpr std::size_t writeQueue = 1024;  // writes waiting for a connection before new ones fail at once
// How often the shared list marks are read: a new best from another process shows within this (plus
// the query), which the docs promise as "within a second".
constexpr std::chrono::milliseconds markPoll{200};

const char* const schemaSql =
    "CREATE TABLE accounts(name text PRIMARY KEY, password_hash text NOT NULL, token_hash text NOT NULL,"
    " created_at bigint NOT NULL);"
    "CREATE TABLE scores(game_id text NOT NULL, name text NOT NULL REFERENCES accounts(name),"
    " score bigint NOT NULL, reached bigint NOT NULL, PRIMARY KEY(game_id, name));"
    "CREATE INDEX scores_rank ON scores(game_id, score DESC, reached);"
    "CREATE TABLE score_marks(game_id text PRIMARY KEY, mark bigint NOT NULL);"
    "CREATE SEQUENCE score_reached;";

// Version 2: the tokens of each account, one per device (accounts.token_hash is no longer written; its
// values moved here), and each name's confusable skeleton.
const char* const tokensSql =
    "ALTER TABLE accounts ADD COLUMN skeleton text NOT NULL DEFAULT '';"
    "CREATE INDEX accounts_skeleton ON accounts(skeleton);"
    "CREATE TABLE tokens(id bigserial PRIMARY KEY, name text NOT NULL REFERENCES accounts(name) ON DELETE CASCADE,"
    " token_hash text NOT NULL, issued_at bigint NOT NULL);"
    "CREATE INDEX tokens_name ON tokens(name, token_hash);"
    "INSERT INTO tokens(name, token_hash, issued_at) SELECT name, token_hash, created_at FROM accounts"
    " WHERE token_hash <> '';"
    "UPDATE accounts SET token_hash = '';";

// The rows of connections that ended, folded into one row (writer 0, which no server process has)
// per list: the sums stay as they were, and the table stays as small as the connections that run.
// Folding a running connection's row would be as safe (its next change makes the row again): only the
// wait for its row lock is saved.
const char* const foldMarksSql =
    "WITH gone AS (DELETE FROM list_marks WHERE writer <> 0 AND writer NOT IN"
    " (SELECT pid FROM pg_stat_activity WHERE pid IS NOT NULL) RETURNING game_id, mark)"
    " INSERT INTO list_marks(game_id, writer, mark) SELECT game_id, 0, SUM(mark)::bigint FROM gone GROUP BY game_id"
    " ON CONFLICT(game_id, writer) DO UPDATE SET mark = list_marks.mark + EXCLUDED.mark";

// Version 3 keeps the list marks in list_marks (made with the moderation tables, PostgresModeration),
// where a list's mark is the sum of its rows. score_marks stays and is summed in too: a gateway of the
// earlier schema still running beside this one goes on raising it.
// Each list's sum, and the sum without the rows of this process's own connections ($1), whose new
// bests its lists were raised by already.
const char* const readMarksSql =
    "SELECT game_id, SUM(mark)::bigint, COALESCE(SUM(mark) FILTER (WHERE writer <> ALL($1::integer[])), 0)::bigint"
    " FROM (SELECT game_id, writer, mark FROM list_marks UNION ALL SELECT game_id, 0, mark FROM score_marks) m"
    " GROUP BY game_id";

// Version 4: each best's verified best beside it (NULL until a replay of the row's account played
// as recorded), ranked by its own index for the lists of a gateway that checks replays. Made only
// where missing, so a database set back to an earlier version number migrates again.
const char* const verifiedSql =
    "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified bigint;"
    "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified_reached bigint;"
    "CREATE INDEX IF NOT EXISTS scores_verified_rank ON scores(game_id, verified DESC, verified_reached) WHERE verified IS NOT NULL;";

// The lists of a gateway that checks replays: verified bests only, in the order they were reached.
const char* const verifiedListSql =
    "SELECT name, verified FROM scores WHERE game_id = $1 AND verified IS NOT NULL"
    " AND name NOT IN (SELECT name FROM banned_names) ORDER BY verified DESC, verified_reached"
    " LIMIT $2::bigint OFFSET $3::bigint";

// A batch of pushes (arrays of game, name, token hash and score, in the order they came), whole in
// one statement, so one round trip and one commit for all before any answer: each push's token and ban
// checks, the upsert that keeps the better score, and the marks of the lists that rose in this
// connection's own rows. A name pushed more than once in the batch is stored once, at its highest
// score; the rows are written in (game, name) order, so batches running at once on other connections
// lock them in the same order and never deadlock. Answers owned, banned, raised for each push, in its
// order. `reached` is taken only for a push that may store (a best only rises, so one left unchanged
// leaves a gap in the sequence, as before). An empty token (an earlier client sends none) is no
// account's.
const char* const pushBestsSql =
    "WITH push AS (SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::bigint[]) WITH ORDINALITY"
    " AS p(game_id, name, token_hash, score, i)),"
    " who AS (SELECT p.*, p.token_hash <> '' AND EXISTS(SELECT 1 FROM tokens t WHERE t.name = p.name"
    " AND t.token_hash = p.token_hash) AS owned, EXISTS(SELECT 1 FROM banned_names b WHERE b.name = p.name) AS banned"
    " FROM push p),"
    " top AS (SELECT DISTINCT ON (game_id, name) game_id, name, score FROM who WHERE owned AND NOT banned"
    " ORDER BY game_id, name, score DESC),"
    " best AS (INSERT INTO scores(game_id, name, score, reached) SELECT game_id, name, score, nextval('score_reached')"
    " FROM top ON CONFLICT(game_id, name) DO UPDATE SET score = EXCLUDED.score, reached = EXCLUDED.reached"
    " WHERE scores.score < EXCLUDED.score RETURNING game_id, name, score),"
    " mark AS (INSERT INTO list_marks(game_id, writer, mark) SELECT game_id, pg_backend_pid(), COUNT(*) FROM best"
    " GROUP BY game_id ON CONFLICT(game_id, writer) DO UPDATE SET mark = list_marks.mark + EXCLUDED.mark)"
    " SELECT w.owned, w.banned, EXISTS(SELECT 1 FROM best b WHERE b.game_id = w.game_id AND b.name = w.name"
    " AND b.score = w.score) FROM who w ORDER BY w.i";

// The most pushes in one batch: enough that a stream of them costs little per push, few enough that a
// batch's statement stays short.
constexpr std::size_t maxBatch = 64;
// While batches run, another starts only once more than this many pushes wait for each of them: each
// batch costs the server a statement and a commit whatever its size, and batches side by side cost it
// more for every push (their commits wait for one another's flushes), so a stream of pushes goes in a
// few large batches rather than many small ones. A push that finds none running starts one at once.
constexpr std::size_t waitingPerBatch = 16;

// A PostgreSQL array literal of text elements, each quoted, so any text stays one element.
std::string arrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (const auto& item : items) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char ch : item) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    out += '}';
    return out;
}

using Result = PostgresCall::Result;

using Db = PostgresDb;

// One statement, bounded by the time-out, kept prepared when the connection keeps statements; an
// answer or an outage is reported to the health.
Result run(const Db& c, const char* sql, const std::vector<std::string>& params = {}) {
    bool timedOut = false;
    Result r;
    if (c.statements) {
        PostgresStatements::Entry& s = c.statements->find(sql);
        r = PostgresCall::execPrepared(c.conn, s.name, sql, s.unprepared, params, c.timeout, timedOut);
    } else {
        r = PostgresCall::exec(c.conn, sql, params, c.timeout, timedOut);
    }
    auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        c.health->succeeded();
    } else if (PostgresCall::isOutage(c.conn, r.get(), timedOut)) {
        c.health->failed(timedOut ? "no answer within " + std::to_string(c.timeout + 1) + " s"
                                  : std::string(PQerrorMessage(c.conn)));
    }
    return r;
}

bool okCommand(const Result& r) { return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK; }
bool okRows(const Result& r) { return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK; }
bool changedOne(const Result& r) { return r && std::string_view(PQcmdTuples(r.get())) == "1"; }

// A failure of a statement itself; failures during an outage were said once, by the health.
void logError(const Db& c, const char* what) {
    if (c.health->up()) std::fprintf(stderr, "nubo-gateway: postgresql %s: %s", what, PQerrorMessage(c.conn));
}

// Runs `body` inside BEGIN/COMMIT; a `failed` or `refused` outcome or a failed commit rolls back.
template <class Body>
WriteOutcome transaction(const Db& c, Body body) {
    if (!okCommand(run(c, "BEGIN"))) {
        logError(c, "begin");
        return WriteOutcome::failed;
    }
    WriteOutcome outcome = body();
    if (outcome == WriteOutcome::stored || outcome == WriteOutcome::unchanged) {
        if (okCommand(run(c, "COMMIT"))) return outcome;
        logError(c, "commit");
        outcome = WriteOutcome::failed;
    }
    run(c, "ROLLBACK");
    return outcome;
}

// Raises the list's mark in this connection's own row, in the transaction of the change.
bool bumpMark(const Db& c, const std::string& gameId) {
    return okCommand(run(c, PostgresModeration::bumpMarkSql, {gameId}));
}

// Keeps the better of the given score and the stored one; nullopt when the statement failed.
std::optional<bool> upsertBest(const Db& c, const std::vector<std::string>& gameNameScoreReached) {
    Result r = run(c,
                   "INSERT INTO scores(game_id, name, score, reached) VALUES($1, $2, $3::bigint, $4::bigint)"
                   " ON CONFLICT(game_id, name) DO UPDATE SET score = EXCLUDED.score, reached = EXCLUDED.reached"
                   " WHERE scores.score < EXCLUDED.score",
                   gameNameScoreReached);
    if (!okCommand(r)) return std::nullopt;
    return changedOne(r);
}

// Raises the verified best (and the best, when below it) of a row; a daily list's row, once there,
// stays as it is. Whether a row changed; nullopt when the statement failed.
std::optional<bool> upsertVerified(const Db& c, const std::vector<std::string>& gameNameScoreReached) {
    Result r = run(c,
                   names::isDailyGame(gameNameScoreReached[0])
                       ? "INSERT INTO scores(game_id, name, score, reached, verified, verified_reached)"
                         " VALUES($1, $2, $3::bigint, $4::bigint, $3::bigint, $4::bigint) ON CONFLICT(game_id, name) DO NOTHING"
                       : "INSERT INTO scores(game_id, name, score, reached, verified, verified_reached)"
                         " VALUES($1, $2, $3::bigint, $4::bigint, $3::bigint, $4::bigint) ON CONFLICT(game_id, name) DO UPDATE SET"
                         " reached = CASE WHEN scores.score < EXCLUDED.score THEN EXCLUDED.reached ELSE scores.reached END,"
                         " score = GREATEST(scores.score, EXCLUDED.score), verified = EXCLUDED.verified,"
                         " verified_reached = EXCLUDED.verified_reached"
                         " WHERE scores.verified IS NULL OR scores.verified < EXCLUDED.verified",
                   gameNameScoreReached);
    if (!okCommand(r)) return std::nullopt;
    return changedOne(r);
}

// Whether `tokenHash` is one of `name`'s tokens; nullopt when the statement failed.
std::optional<bool> holdsToken(const Db& c, const std::string& name, const std::string& tokenHash) {
    if (tokenHash.empty()) return false;
    Result r = run(c, "SELECT 1 FROM tokens WHERE name = $1 AND token_hash = $2", {name, tokenHash});
    if (!okRows(r)) return std::nullopt;
    return PQntuples(r.get()) > 0;
}

// Whether a moderator banned `name`; nullopt when the statement failed.
std::optional<bool> isBanned(const Db& c, const std::string& name) {
    Result r = run(c, "SELECT 1 FROM banned_names WHERE name = $1", {name});
    if (!okRows(r)) return std::nullopt;
    return PQntuples(r.get()) > 0;
}

// Adds a token and drops the oldest past the per-account bound.
bool issueToken(const Db& c, const std::string& name, const std::string& tokenHash, std::int64_t now) {
    if (!okCommand(run(c, "INSERT INTO tokens(name, token_hash, issued_at) VALUES($1, $2, $3::bigint)",
                       {name, tokenHash, std::to_string(now)})))
        return false;
    return okCommand(run(c,
                         "DELETE FROM tokens WHERE name = $1 AND id NOT IN"
                         " (SELECT id FROM tokens WHERE name = $1 ORDER BY id DESC LIMIT $2::bigint)",
                         {name, std::to_string(maxTokensPerAccount)}));
}

// Moves the random account's score of a list to `to`; refused without the random account's token.
WriteOutcome moveRandomScore(const Db& c, const LinkRequest& r) {
    if (r.from.empty() || r.from == r.to) return WriteOutcome::unchanged;
    Result a = run(c, "SELECT password_hash FROM accounts WHERE name = $1", {r.from});
    if (!okRows(a)) return WriteOutcome::failed;
    if (PQntuples(a.get()) != 1 || *PQgetvalue(a.get(), 0, 0) != '\0') return WriteOutcome::unchanged;
    Result held = run(c, "SELECT 1 FROM scores WHERE game_id = $1 AND name = $2 FOR UPDATE", {r.gameId, r.from});
    if (!okRows(held)) return WriteOutcome::failed;
    if (PQntuples(held.get()) != 1) return WriteOutcome::unchanged;
    std::optional<bool> owned = holdsToken(c, r.from, r.fromTokenHash);
    if (!owned) return WriteOutcome::failed;
    if (!*owned) return WriteOutcome::refused;
    Result moved = run(c,
                       "DELETE FROM scores WHERE game_id = $1 AND name = $2"
                       " RETURNING score, reached, verified, verified_reached",
                       {r.gameId, r.from});
    if (!okRows(moved)) return WriteOutcome::failed;
    if (PQntuples(moved.get()) != 1) return WriteOutcome::unchanged;
    auto kept = upsertBest(c, {r.gameId, r.to, PQgetvalue(moved.get(), 0, 0), PQgetvalue(moved.get(), 0, 1)});
    if (!kept) return WriteOutcome::failed;
    // The verified best moves with it, keeping the better of the two as well.
    if (!PQgetisnull(moved.get(), 0, 2) &&
        !upsertVerified(c, {r.gameId, r.to, PQgetvalue(moved.get(), 0, 2), PQgetvalue(moved.get(), 0, 3)}))
        return WriteOutcome::failed;
    if (!bumpMark(c, r.gameId)) return WriteOutcome::failed;
    return WriteOutcome::stored;
}

// Fills every account's skeleton (made before names had one).
bool addSkeletons(const Db& c) {
    Result all = run(c, "SELECT name FROM accounts");
    if (!okRows(all)) return false;
    for (int i = 0; i < PQntuples(all.get()); ++i) {
        std::string name = PQgetvalue(all.get(), i, 0);
        if (!okCommand(run(c, "UPDATE accounts SET skeleton = $1 WHERE name = $2", {NameRules::skeleton(name), name})))
            return false;
    }
    return true;
}

}  // namespace

class PostgresStore::Lease {
public:
    // A connection that broke (or was cut off after a time-out) reconnects here, within the time-out.
    explicit Lease(PostgresStore& s) : store_(s), conn_(s.take()) {
        if (!conn_->ready(s.timeout_))
            s.health_.failed(PQerrorMessage(conn_->conn.get()));
        else
            s.track(*conn_);
    }
    ~Lease() { store_.give(std::move(conn_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Db get() const { return conn_->db(store_.timeout_, store_.health_); }

private:
    PostgresStore& store_;
    std::unique_ptr<Pooled> conn_;
};

void PostgresStore::Closer::operator()(pg_conn* c) const { PQfinish(c); }

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, std::size_t poolSize, int timeoutSeconds,
                                                   std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(poolSize, timeoutSeconds));
    for (std::size_t i = 0; i < std::max<std::size_t>(poolSize, 1) + 1; ++i) {
        auto c = std::make_unique<Pooled>();
        c->conn.reset(PostgresCall::connect(url, timeoutSeconds, error));
        if (PQstatus(c->conn.get()) != CONNECTION_OK || !error.empty()) return nullptr;
        if (i == 0 && !store->migrate(Db{c->conn.get(), timeoutSeconds, &store->health_}, error)) return nullptr;
        if (i == 0 && !store->pollMarks(c->db(timeoutSeconds, store->health_))) {
            error = std::string("cannot read the list marks: ") + PQerrorMessage(c->conn.get());
            return nullptr;
        }
        // The first connection is the poller's own, so a pool busy with slow calls never holds it up.
        if (i == 0) {
            store->pollerConnection_ = std::move(c);
        } else {
            store->track(*c);
            store->idle_.push_back(std::move(c));
        }
    }
    store->poller_ = std::thread([s = store.get()] { s->pollLoop(); });
    return store;
}

PostgresStore::PostgresStore(std::size_t poolSize, int timeoutSeconds)
    : timeout_(timeoutSeconds),
      pushes_(poolSize, maxBatch, waitingPerBatch, writeQueue),
      writes_(std::max<std::size_t>(poolSize, 1), writeQueue) {}

PostgresStore::~PostgresStore() {
    {
        std::lock_guard lock(pollMutex_);
        stopping_ = true;
    }
    pollWake_.notify_all();
    if (poller_.joinable()) poller_.join();
}

void PostgresStore::track(Pooled& c) {
    int pid = PQbackendPID(c.conn.get());
    if (pid == c.writer) return;
    // A reconnected connection is a new server process: the old one's rows count as another's now.
    std::lock_guard lock(marksMutex_);
    ownWriters_.erase(c.writer);
    ownWriters_.insert(pid);
    c.writer = pid;
}

bool PostgresStore::pollMarks(const Db& c) {
    std::string own = "{";
    {
        std::lock_guard lock(marksMutex_);
        for (int pid : ownWriters_) own += (own.size() > 1 ? "," : "") + std::to_string(pid);
    }
    own += "}";
    Result marks = run(c, readMarksSql, {own});
    // Up means writable: a standby or a database set read-only answers reads but no push.
    Result writable = run(c, "SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off'");
    if (!okRows(marks) || !okRows(writable) || PQntuples(writable.get()) != 1) return false;
    writable_ = std::string_view(PQgetvalue(writable.get(), 0, 0)) == "t";
    std::lock_guard lock(marksMutex_);
    for (int i = 0; i < PQntuples(marks.get()); ++i) {
        polledMarks_[PQgetvalue(marks.get(), i, 0)] = std::strtoull(PQgetvalue(marks.get(), i, 1), nullptr, 10);
        polledOthers_[PQgetvalue(marks.get(), i, 0)] = std::strtoull(PQgetvalue(marks.get(), i, 2), nullptr, 10);
    }
    return true;
}

void PostgresStore::pollLoop() {
    std::unique_lock lock(pollMutex_);
    while (!pollWake_.wait_for(lock, markPoll, [this] { return stopping_; })) {
        lock.unlock();
        if (pollerConnection_->ready(timeout_))
            pollMarks(pollerConnection_->db(timeout_, health_));
        else
            health_.failed(PQerrorMessage(pollerConnection_->conn.get()));
        lock.lock();
    }
}

void PostgresStore::listChanged(const std::string& gameId, bool newBest) {
    std::lock_guard lock(marksMutex_);
    ++localChanges_[gameId];
    if (newBest) ++localBests_[gameId];
}

void PostgresStore::later(std::function<void()> job, const WriteDone& done) {
    // Writes wait for a pooled connection on the store's own threads, never on the caller's; past the
    // queue's bound (a database that stopped answering) they fail at once.
    if (!writes_.tryPost(std::move(job))) done(WriteOutcome::failed);
}

bool PostgresStore::migrate(const Db& c, std::string& error) {
    auto fail = [&](const char* what) {
        error = std::string("cannot ") + what + " the schema: " + PQerrorMessage(c.conn);
        run(c, "ROLLBACK");
        return false;
    };
    if (!okCommand(run(c, "BEGIN"))) return fail("lock");
    if (!okRows(run(c, "SELECT pg_advisory_xact_lock($1::bigint)", {std::to_string(migrationLock)})))
        return fail("lock");
    if (!okCommand(run(c, "CREATE TABLE IF NOT EXISTS schema_version(version integer NOT NULL)"))) return fail("make");
    Result v = run(c, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (!okRows(v)) return fail("read");
    int version = std::atoi(PQgetvalue(v.get(), 0, 0));
    if (version > schemaVersion) {
        error = "the database was made by a newer gateway (schema " + std::to_string(version) + ")";
        run(c, "ROLLBACK");
        return false;
    }
    if (version == 0 && !okCommand(Result(PQexec(c.conn, schemaSql)))) return fail("make");
    if (version < 2 && (!okCommand(Result(PQexec(c.conn, tokensSql))) || !addSkeletons(c))) return fail("add tokens to");
    if (version < 4 && !okCommand(Result(PQexec(c.conn, verifiedSql)))) return fail("add verified bests to");
    if (version < schemaVersion &&
        (!okCommand(run(c, "DELETE FROM schema_version")) ||
         !okCommand(run(c, "INSERT INTO schema_version(version) VALUES($1::integer)", {std::to_string(schemaVersion)}))))
        return fail("record");
    if (!okCommand(Result(PQexec(c.conn, PostgresModeration::schemaSql)))) return fail("add moderation to");
    if (!okCommand(run(c, foldMarksSql))) return fail("fold the list marks of");
    if (!okCommand(run(c, "COMMIT"))) return fail("commit");
    return true;
}

std::unique_ptr<PostgresStore::Pooled> PostgresStore::take() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return c;
}

void PostgresStore::give(std::unique_ptr<Pooled> c) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }
    available_.notify_one();
}

bool PostgresStore::ping() { return health_.up() && writable_; }

bool PostgresStore::findAccount(const std::string& name, std::optional<AccountRecord>& out) {
    out.reset();
    Lease l(*this);
    Result r = run(l.get(),
                   "SELECT (SELECT password_hash FROM accounts WHERE name = $1),"
                   " EXISTS(SELECT 1 FROM banned_names WHERE name = $1)",
                   {name});
    if (!okRows(r) || PQntuples(r.get()) != 1) {
        logError(l.get(), "account lookup");
        return false;
    }
    bool banned = *PQgetvalue(r.get(), 0, 1) == 't';
    if (!PQgetisnull(r.get(), 0, 0) || banned) out = AccountRecord{name, PQgetvalue(r.get(), 0, 0), banned};
    return true;
}

bool PostgresStore::topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                              std::vector<ScoreRow>& out) {
    out.clear();
    Lease l(*this);
    Result r = run(l.get(), listVerified_ ? verifiedListSql : PostgresModeration::listSql,
                   {gameId, std::to_string(limit), std::to_string(offset)});
    if (!okRows(r)) {
        logError(l.get(), "list");
        return false;
    }
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back(ScoreRow{PQgetvalue(r.get(), i, 0), std::strtoll(PQgetvalue(r.get(), i, 1), nullptr, 10)});
    return true;
}

bool PostgresStore::changeMark(const std::string& gameId, std::uint64_t& out) {
    // Never a query: the poller's copy of the sums, plus this process's own changes at once.
    std::lock_guard lock(marksMutex_);
    out = polledMarks_[gameId] + localChanges_[gameId];
    return true;
}

bool PostgresStore::markBesideOwnBests(const std::string& gameId, std::uint64_t& out) {
    // Other processes' changes, and this process's own but for its new bests.
    std::lock_guard lock(marksMutex_);
    out = polledOthers_[gameId] + localChanges_[gameId] - localBests_[gameId];
    return true;
}

bool PostgresStore::hasToken(const std::string& name, const std::string& tokenHash, bool& out) {
    out = false;
    Lease l(*this);
    std::optional<bool> held = holdsToken(l.get(), name, tokenHash);
    if (!held) {
        logError(l.get(), "token lookup");
        return false;
    }
    out = *held;
    return true;
}

void PostgresStore::createAccount(const std::string& name, const std::string& passwordHash,
                                  const std::string& tokenHash, std::int64_t now, WriteDone done) {
    later([=, this] {
        WriteOutcome outcome = WriteOutcome::failed;
        std::string skeleton = NameRules::skeleton(name);
        if (!skeleton.empty()) {
            Lease l(*this);
            Db c = l.get();
            outcome = transaction(c, [&] {
                // Names that look alike are made one at a time, so two of them cannot both pass the check.
                if (!okRows(run(c, "SELECT pg_advisory_xact_lock(hashtext($1)::bigint)", {skeleton})))
                    return WriteOutcome::failed;
                Result alike = run(c,
                                   "SELECT 1 FROM accounts WHERE skeleton = $1 OR name = $2"
                                   " UNION ALL SELECT 1 FROM banned_names WHERE name = $2",
                                   {skeleton, name});
                if (!okRows(alike)) return WriteOutcome::failed;
                if (PQntuples(alike.get()) > 0) return WriteOutcome::refused;
                Result r = run(c,
                               "INSERT INTO accounts(name, password_hash, token_hash, created_at, skeleton)"
                               " VALUES($1, $2, '', $3::bigint, $4) ON CONFLICT(name) DO NOTHING",
                               {name, passwordHash, std::to_string(now), skeleton});
                if (!okCommand(r)) return WriteOutcome::failed;
                if (!changedOne(r)) return WriteOutcome::refused;
                if (!tokenHash.empty() && !issueToken(c, name, tokenHash, now)) return WriteOutcome::failed;
                return WriteOutcome::stored;
            });
            if (outcome == WriteOutcome::failed) logError(c, "new account");
        }
        done(outcome);
    }, done);
}

void PostgresStore::link(const LinkRequest& request, WriteDone done) {
    later([=, this] {
        WriteOutcome outcome;
        {
            Lease l(*this);
            Db c = l.get();
            outcome = transaction(c, [&] {
                std::optional<bool> banned = isBanned(c, request.to);
                if (!banned) return WriteOutcome::failed;
                if (*banned) return WriteOutcome::refused;
                WriteOutcome moved = moveRandomScore(c, request);
                if (moved == WriteOutcome::failed || moved == WriteOutcome::refused) return moved;
                return issueToken(c, request.to, request.newTokenHash, request.now) ? WriteOutcome::stored
                                                                                    : WriteOutcome::failed;
            });
            if (outcome == WriteOutcome::failed) logError(c, "link");
            if (outcome == WriteOutcome::stored) listChanged(request.gameId, false);
        }
        done(outcome);
    }, done);
}

void PostgresStore::setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                            std::int64_t score, WriteDone done) {
    PendingPush push{gameId, name, tokenHash, score, std::move(done)};
    // Past the bound (a database that stopped answering) a push fails at once, like other writes.
    PushQueue::Added added = pushes_.add(push);
    if (added == PushQueue::Added::refused) return push.done(WriteOutcome::failed);
    if (added == PushQueue::Added::waiting || writes_.tryPost([this] { drainPushes(); })) return;
    // The store's line takes no more: the runs already out take this push, or it fails now.
    for (auto& p : pushes_.runNotStarted()) p.done(WriteOutcome::failed);
}

void PostgresStore::drainPushes() {
    for (;;) {
        std::vector<PendingPush> batch = pushes_.take();
        if (batch.empty()) return;
        std::vector<WriteOutcome> outcomes = storeBests(batch);
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i]);
        if (!pushes_.goOn()) return;
        // Back in the line, behind the other writes waiting; stopping, or a full line: on at once.
        if (writes_.tryPost([this] { drainPushes(); })) return;
    }
}

std::vector<WriteOutcome> PostgresStore::storeBests(const std::vector<PendingPush>& batch) {
    std::vector<WriteOutcome> outcomes(batch.size(), WriteOutcome::failed);
    std::vector<std::string> games, names, tokens, scores;
    for (const auto& p : batch) {
        games.push_back(p.gameId);
        names.push_back(p.name);
        tokens.push_back(p.tokenHash);
        scores.push_back(std::to_string(p.score));
    }
    Lease l(*this);
    Db c = l.get();
    Result r = run(c, pushBestsSql, {arrayLiteral(games), arrayLiteral(names), arrayLiteral(tokens), arrayLiteral(scores)});
    if (!okRows(r) || PQntuples(r.get()) != static_cast<int>(batch.size())) {
        logError(c, "score");
        return outcomes;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const int row = static_cast<int>(i);
        const bool owned = *PQgetvalue(r.get(), row, 0) == 't';
        const bool banned = *PQgetvalue(r.get(), row, 1) == 't';
        const bool raised = *PQgetvalue(r.get(), row, 2) == 't';
        outcomes[i] = !owned || banned ? WriteOutcome::refused : raised ? WriteOutcome::stored : WriteOutcome::unchanged;
        if (outcomes[i] == WriteOutcome::stored) listChanged(batch[i].gameId, true);
    }
    return outcomes;
}

void PostgresStore::listVerifiedOnly(bool on) { listVerified_ = on; }

void PostgresStore::setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) {
    later([=, this] {
        WriteOutcome outcome;
        {
            Lease l(*this);
            Db c = l.get();
            outcome = transaction(c, [&] {
                Result account = run(c, "SELECT 1 FROM accounts WHERE name = $1", {name});
                std::optional<bool> banned = isBanned(c, name);
                if (!okRows(account) || !banned) return WriteOutcome::failed;
                if (PQntuples(account.get()) == 0 || *banned) return WriteOutcome::refused;
                Result seq = run(c, "SELECT nextval('score_reached')");
                if (!okRows(seq)) return WriteOutcome::failed;
                auto raised = upsertVerified(c, {gameId, name, std::to_string(score), PQgetvalue(seq.get(), 0, 0)});
                if (!raised) return WriteOutcome::failed;
                if (!*raised) return WriteOutcome::unchanged;
                return bumpMark(c, gameId) ? WriteOutcome::stored : WriteOutcome::failed;
            });
            if (outcome == WriteOutcome::failed) logError(c, "verified score");
            // Not raised in the readers' copies: the mark moves and the list is read again.
            if (outcome == WriteOutcome::stored) listChanged(gameId, false);
        }
        done(outcome);
    }, done);
}

}  // namespace nubo::gateway
