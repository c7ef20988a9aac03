// PostgreSQL backend: pool, schema migration and the same queries as the embedded backend.
#include "gateway/PostgresStore.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace nubo::gateway {

namespace {

constexpr int schemaVersion = 1;
constexpr long long migrationLock = 8320;  // advisory lock id held while the schema is made

const char* const schemaSql =
    "CREATE TABLE accounts(name text PRIMARY KEY, password_hash text NOT NULL, token_hash text NOT NULL,"
    " created_at bigint NOT NULL);"
    "CREATE TABLE scores(game_id text NOT NULL, name text NOT NULL REFERENCES accounts(name),"
    " score bigint NOT NULL, reached bigint NOT NULL, PRIMARY KEY(game_id, name));"
    "CREATE INDEX scores_rank ON scores(game_id, score DESC, reached);"
    "CREATE TABLE score_marks(game_id text PRIMARY KEY, mark bigint NOT NULL);"
    "CREATE SEQUENCE score_reached;";

struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

Result run(pg_conn* c, const char* sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.c_str());
    return Result(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

bool okCommand(const Result& r) { return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK; }
bool okRows(const Result& r) { return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK; }
bool changedOne(const Result& r) { return r && std::string_view(PQcmdTuples(r.get())) == "1"; }

void logError(pg_conn* c, const char* what) {
    std::fprintf(stderr, "nubo-gateway: postgresql %s: %s", what, PQerrorMessage(c));
}

// Runs `body` inside BEGIN/COMMIT; a `failed` or `refused` outcome or a failed commit rolls back.
template <class Body>
WriteOutcome transaction(pg_conn* c, Body body) {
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

bool bumpMark(pg_conn* c, const std::string& gameId) {
    return okCommand(run(c,
                         "INSERT INTO score_marks(game_id, mark) VALUES($1, 1)"
                         " ON CONFLICT(game_id) DO UPDATE SET mark = score_marks.mark + 1",
                         {gameId}));
}

// Keeps the better of the given score and the stored one; nullopt when the statement failed.
std::optional<bool> upsertBest(pg_conn* c, const std::vector<std::string>& gameNameScoreReached) {
    Result r = run(c,
                   "INSERT INTO scores(game_id, name, score, reached) VALUES($1, $2, $3::bigint, $4::bigint)"
                   " ON CONFLICT(game_id, name) DO UPDATE SET score = EXCLUDED.score, reached = EXCLUDED.reached"
                   " WHERE scores.score < EXCLUDED.score",
                   gameNameScoreReached);
    if (!okCommand(r)) return std::nullopt;
    return changedOne(r);
}

}  // namespace

class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& s) : store_(s), conn_(s.take()) {
        if (PQstatus(conn_.get()) != CONNECTION_OK) PQreset(conn_.get());
    }
    ~Lease() { store_.give(std::move(conn_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pg_conn* get() const { return conn_.get(); }

private:
    PostgresStore& store_;
    Connection conn_;
};

void PostgresStore::Closer::operator()(pg_conn* c) const { PQfinish(c); }

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, std::size_t poolSize, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore());
    for (std::size_t i = 0; i < std::max<std::size_t>(poolSize, 1); ++i) {
        Connection c(PQconnectdb(url.c_str()));
        if (PQstatus(c.get()) != CONNECTION_OK) {
            error = std::string("cannot connect to postgresql: ") + PQerrorMessage(c.get());
            return nullptr;
        }
        // Notices (e.g. "relation already exists") are not worth a log line each.
        PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
        if (i == 0 && !store->migrate(c.get(), error)) return nullptr;
        store->idle_.push_back(std::move(c));
    }
    return store;
}

PostgresStore::~PostgresStore() = default;

bool PostgresStore::migrate(pg_conn* c, std::string& error) {
    auto fail = [&](const char* what) {
        error = std::string("cannot ") + what + " the schema: " + PQerrorMessage(c);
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
    if (version == 0) {
        if (!okCommand(Result(PQexec(c, schemaSql)))) return fail("make");
        if (!okCommand(run(c, "INSERT INTO schema_version(version) VALUES($1::integer)",
                           {std::to_string(schemaVersion)})))
            return fail("record");
    }
    if (!okCommand(run(c, "COMMIT"))) return fail("commit");
    return true;
}

PostgresStore::Connection PostgresStore::take() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    Connection c = std::move(idle_.back());
    idle_.pop_back();
    return c;
}

void PostgresStore::give(Connection c) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }
    available_.notify_one();
}

bool PostgresStore::ping() {
    // Up means writable: a standby or a database set read-only answers reads but no push.
    Lease l(*this);
    Result r = run(l.get(), "SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off'");
    return okRows(r) && PQntuples(r.get()) == 1 && std::string_view(PQgetvalue(r.get(), 0, 0)) == "t";
}

bool PostgresStore::findAccount(const std::string& name, std::optional<AccountRecord>& out) {
    out.reset();
    Lease l(*this);
    Result r = run(l.get(), "SELECT password_hash FROM accounts WHERE name = $1", {name});
    if (!okRows(r)) {
        logError(l.get(), "account lookup");
        return false;
    }
    if (PQntuples(r.get()) == 1) out = AccountRecord{name, PQgetvalue(r.get(), 0, 0)};
    return true;
}

bool PostgresStore::topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                              std::vector<ScoreRow>& out) {
    out.clear();
    Lease l(*this);
    Result r = run(l.get(),
                   "SELECT name, score FROM scores WHERE game_id = $1 ORDER BY score DESC, reached"
                   " LIMIT $2::bigint OFFSET $3::bigint",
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
    Lease l(*this);
    Result r = run(l.get(), "SELECT mark FROM score_marks WHERE game_id = $1", {gameId});
    if (!okRows(r)) return false;
    out = PQntuples(r.get()) == 1 ? std::strtoull(PQgetvalue(r.get(), 0, 0), nullptr, 10) : 0;
    return true;
}

void PostgresStore::createAccount(const std::string& name, const std::string& passwordHash,
                                  const std::string& tokenHash, std::int64_t now, WriteDone done) {
    WriteOutcome outcome;
    {
        Lease l(*this);
        Result r = run(l.get(),
                       "INSERT INTO accounts(name, password_hash, token_hash, created_at)"
                       " VALUES($1, $2, $3, $4::bigint) ON CONFLICT(name) DO NOTHING",
                       {name, passwordHash, tokenHash, std::to_string(now)});
        if (!okCommand(r)) logError(l.get(), "new account");
        outcome = !okCommand(r) ? WriteOutcome::failed : changedOne(r) ? WriteOutcome::stored : WriteOutcome::refused;
    }
    done(outcome);
}

void PostgresStore::linkScores(const std::string& gameId, const std::string& from, const std::string& to,
                               WriteDone done) {
    WriteOutcome outcome = WriteOutcome::unchanged;
    if (from != to) {
        Lease l(*this);
        pg_conn* c = l.get();
        outcome = transaction(c, [&] {
            Result a = run(c, "SELECT password_hash FROM accounts WHERE name = $1", {from});
            if (!okRows(a)) return WriteOutcome::failed;
            if (PQntuples(a.get()) != 1 || *PQgetvalue(a.get(), 0, 0) != '\0') return WriteOutcome::unchanged;
            Result moved = run(c, "DELETE FROM scores WHERE game_id = $1 AND name = $2 RETURNING score, reached",
                               {gameId, from});
            if (!okRows(moved)) return WriteOutcome::failed;
            if (PQntuples(moved.get()) != 1) return WriteOutcome::unchanged;
            auto kept = upsertBest(c, {gameId, to, PQgetvalue(moved.get(), 0, 0), PQgetvalue(moved.get(), 0, 1)});
            if (!kept || !bumpMark(c, gameId)) return WriteOutcome::failed;
            return WriteOutcome::stored;
        });
    }
    done(outcome);
}

void PostgresStore::setBest(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) {
    WriteOutcome outcome;
    {
        Lease l(*this);
        pg_conn* c = l.get();
        outcome = transaction(c, [&] {
            Result a = run(c, "SELECT 1 FROM accounts WHERE name = $1", {name});
            if (!okRows(a)) return WriteOutcome::failed;
            if (PQntuples(a.get()) != 1) return WriteOutcome::refused;
            Result seq = run(c, "SELECT nextval('score_reached')");
            if (!okRows(seq)) return WriteOutcome::failed;
            auto raised = upsertBest(c, {gameId, name, std::to_string(score), PQgetvalue(seq.get(), 0, 0)});
            if (!raised) return WriteOutcome::failed;
            if (!*raised) return WriteOutcome::unchanged;
            return bumpMark(c, gameId) ? WriteOutcome::stored : WriteOutcome::failed;
        });
        if (outcome == WriteOutcome::failed) logError(c, "score");
    }
    done(outcome);
}

}  // namespace nubo::gateway
