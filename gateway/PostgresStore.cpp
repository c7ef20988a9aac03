// PostgreSQL backend: pool, schema migration and the same queries as the embedded backend.
#include "gateway/PostgresStore.h"

#include "gateway/NameRules.h"
#include "gateway/PostgresModeration.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

namespace nubo::gateway {

namespace {

constexpr int schemaVersion = 2;
constexpr long long migrationLock = 8320;  // advisory lock id held while the schema is made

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

// Whether `tokenHash` is one of `name`'s tokens; nullopt when the statement failed.
std::optional<bool> holdsToken(pg_conn* c, const std::string& name, const std::string& tokenHash) {
    if (tokenHash.empty()) return false;
    Result r = run(c, "SELECT 1 FROM tokens WHERE name = $1 AND token_hash = $2", {name, tokenHash});
    if (!okRows(r)) return std::nullopt;
    return PQntuples(r.get()) > 0;
}

// Whether a moderator banned `name`; nullopt when the statement failed.
std::optional<bool> isBanned(pg_conn* c, const std::string& name) {
    Result r = run(c, "SELECT 1 FROM banned_names WHERE name = $1", {name});
    if (!okRows(r)) return std::nullopt;
    return PQntuples(r.get()) > 0;
}

// Adds a token and drops the oldest past the per-account bound.
bool issueToken(pg_conn* c, const std::string& name, const std::string& tokenHash, std::int64_t now) {
    if (!okCommand(run(c, "INSERT INTO tokens(name, token_hash, issued_at) VALUES($1, $2, $3::bigint)",
                       {name, tokenHash, std::to_string(now)})))
        return false;
    return okCommand(run(c,
                         "DELETE FROM tokens WHERE name = $1 AND id NOT IN"
                         " (SELECT id FROM tokens WHERE name = $1 ORDER BY id DESC LIMIT $2::bigint)",
                         {name, std::to_string(maxTokensPerAccount)}));
}

// Moves the random account's score of a list to `to`; refused without the random account's token.
WriteOutcome moveRandomScore(pg_conn* c, const LinkRequest& r) {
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
    Result moved = run(c, "DELETE FROM scores WHERE game_id = $1 AND name = $2 RETURNING score, reached",
                       {r.gameId, r.from});
    if (!okRows(moved)) return WriteOutcome::failed;
    if (PQntuples(moved.get()) != 1) return WriteOutcome::unchanged;
    auto kept = upsertBest(c, {r.gameId, r.to, PQgetvalue(moved.get(), 0, 0), PQgetvalue(moved.get(), 0, 1)});
    if (!kept || !bumpMark(c, r.gameId)) return WriteOutcome::failed;
    return WriteOutcome::stored;
}

// Fills every account's skeleton (made before names had one).
bool addSkeletons(pg_conn* c) {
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
    if (version == 0 && !okCommand(Result(PQexec(c, schemaSql)))) return fail("make");
    if (version < 2 && (!okCommand(Result(PQexec(c, tokensSql))) || !addSkeletons(c))) return fail("add tokens to");
    if (version < schemaVersion &&
        (!okCommand(run(c, "DELETE FROM schema_version")) ||
         !okCommand(run(c, "INSERT INTO schema_version(version) VALUES($1::integer)", {std::to_string(schemaVersion)}))))
        return fail("record");
    if (!okCommand(Result(PQexec(c, PostgresModeration::schemaSql)))) return fail("add moderation to");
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
    Result r = run(l.get(), PostgresModeration::listSql, {gameId, std::to_string(limit), std::to_string(offset)});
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
    WriteOutcome outcome = WriteOutcome::failed;
    std::string skeleton = NameRules::skeleton(name);
    if (!skeleton.empty()) {
        Lease l(*this);
        pg_conn* c = l.get();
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
}

void PostgresStore::link(const LinkRequest& request, WriteDone done) {
    WriteOutcome outcome;
    {
        Lease l(*this);
        pg_conn* c = l.get();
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
    }
    done(outcome);
}

void PostgresStore::setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                            std::int64_t score, WriteDone done) {
    WriteOutcome outcome;
    {
        Lease l(*this);
        pg_conn* c = l.get();
        outcome = transaction(c, [&] {
            std::optional<bool> owned = holdsToken(c, name, tokenHash);
            std::optional<bool> banned = isBanned(c, name);
            if (!owned || !banned) return WriteOutcome::failed;
            if (!*owned || *banned) return WriteOutcome::refused;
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
