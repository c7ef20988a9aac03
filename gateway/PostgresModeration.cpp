// The moderator's statements on PostgreSQL.
#include "gateway/PostgresModeration.h"

#include "gateway/NameRules.h"
#include "gateway/PostgresCall.h"
#include "protocol/GatewayNames.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace nubo::gateway {

// Lets a moderator read the lists and accounts and change them, over one connection that the
// object owns. Statements after the schema go through run(), which turns a libpq answer into
// strings, a row count or error_. The four changes hand a body to change(), which wraps it in a
// transaction and adds the log row and the list marks only when the body reports Change::done. The
// return value tells whether the database worked; the Change tells what came of the request, so
// callers need to look at the return value first.
const char* const PostgresModeration::schemaSql =
    "CREATE TABLE IF NOT EXISTS banned_names(name text PRIMARY KEY, banned_at bigint NOT NULL,"
    " banned_by text NOT NULL);"
    "CREATE TABLE IF NOT EXISTS moderation_log(id bigserial PRIMARY KEY, at bigint NOT NULL,"
    " unix_user text NOT NULL, action text NOT NULL);"
    "CREATE TABLE IF NOT EXISTS list_marks(game_id text NOT NULL, writer integer NOT NULL, mark bigint NOT NULL,"
    " PRIMARY KEY(game_id, writer));";

// The first change on a connection makes its row with mark 1, the next raises it to 2. It must run
// in the transaction of the change itself, so that a rollback takes the mark back too.
const char* const PostgresModeration::bumpMarkSql =
    "INSERT INTO list_marks(game_id, writer, mark) VALUES($1, pg_backend_pid(), 1)"
    " ON CONFLICT(game_id, writer) DO UPDATE SET mark = list_marks.mark + 1";

// NOT IN would match no row if the inner query gave a NULL; banned_names.name is a primary key, so
// it cannot. Readers take the columns by position: name, then score.
const char* const PostgresModeration::listSql =
    "SELECT name, score FROM scores WHERE game_id = $1 AND name NOT IN (SELECT name FROM banned_names)"
    " ORDER BY score DESC, reached LIMIT $2::bigint OFFSET $3::bigint";

std::unique_ptr<PostgresModeration> PostgresModeration::open(const std::string& url, int timeoutSeconds,
                                                             std::string& error) {
    pg_conn* c = PostgresCall::connect(url, timeoutSeconds, error);
    // Owns the connection from here on, so the early returns below close it through the
    // destructor.
    std::unique_ptr<PostgresModeration> m(new PostgresModeration(c, timeoutSeconds));
    // A failed statement_timeout leaves the connection usable but sets error, hence both tests.
    // The caller must pass error in empty, or a good connection is given up.
    if (PQstatus(c) != CONNECTION_OK || !error.empty()) return nullptr;
    // Two statements, which only the simple protocol takes; the server's statement_timeout bounds it.
    PostgresCall::Result made(PQexec(c, schemaSql));
    if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        error = std::string("cannot prepare the database: ") + PQerrorMessage(c);
        return nullptr;
    }
    return m;
}

PostgresModeration::~PostgresModeration() { PQfinish(conn_); }

bool PostgresModeration::run(const char* sql, const std::vector<std::string>& params,
                             std::vector<std::vector<std::string>>* rows, long* changedRows) {
    bool timedOut = false;
    PostgresCall::Result r = PostgresCall::exec(conn_, sql, params, timeout_, timedOut);
    // No result at all (not sent, broken or timed out) counts as a fatal error, so PQresultStatus
    // and the reads below get a real one.
    auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        error_ = timedOut ? std::string("the database did not answer in time") : PQerrorMessage(conn_);
        while (!error_.empty() && error_.back() == '\n') error_.pop_back();
        return false;
    }
    if (rows) {
        rows->clear();
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            rows->emplace_back();
            for (int j = 0; j < PQnfields(r.get()); ++j) rows->back().push_back(PQgetvalue(r.get(), i, j));
        }
    }
    // PQcmdTuples gives text, empty for commands that count no rows, which atol reads as 0.
    if (changedRows) *changedRows = std::atol(PQcmdTuples(r.get()));
    return true;
}

template <class Body>
bool PostgresModeration::change(const ModerationNote& note, const std::vector<std::string>& lists, Change& out,
                                Body body) {
    // The body must set out before it returns true, since out decides between commit and rollback.
    // A false return can come with out already at done, when the log, a mark or the commit failed.
    if (!run("BEGIN", {}, nullptr)) return false;
    bool ok = body(out);
    if (ok && out == Change::done) {
        ok = run("INSERT INTO moderation_log(at, unix_user, action) VALUES($1::bigint, $2, $3)",
                 {std::to_string(note.at), note.user, note.action}, nullptr, nullptr);
        for (const auto& game : lists)
            ok = ok && run(bumpMarkSql, {game}, nullptr, nullptr);
    }
    // Nothing and refused also end in a rollback, but return true: the database answered, and no
    // log row or mark is left behind.
    if (!ok || out != Change::done) {
        // A ROLLBACK that fails as well would put its own message over the first cause.
        std::string why = error_;
        run("ROLLBACK", {}, nullptr);
        error_ = why;
        return ok;
    }
    return run("COMMIT", {}, nullptr);
}

bool PostgresModeration::list(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) {
    out.clear();
    std::vector<std::vector<std::string>> rows;
    if (!run(listSql, {gameId, std::to_string(limit), "0"}, &rows)) return false;
    for (const auto& r : rows) out.push_back(ScoreRow{r[0], std::strtoll(r[1].c_str(), nullptr, 10)});
    return true;
}

bool PostgresModeration::show(const std::string& name, AccountView& out) {
    out = AccountView{};
    std::vector<std::vector<std::string>> rows;
    if (!run("SELECT password_hash <> '', created_at FROM accounts WHERE name = $1", {name}, &rows))
        return false;
    if (!rows.empty()) {
        out.exists = true;
        // PostgreSQL sends a boolean as the text t or f.
        out.named = rows[0][0] == "t";
        out.createdAt = std::strtoll(rows[0][1].c_str(), nullptr, 10);
    }
    // Asked apart from the account, because a name can be banned without having one: exists is
    // then false and banned true.
    std::vector<std::vector<std::string>> banned;
    if (!run("SELECT 1 FROM banned_names WHERE name = $1", {name}, &banned)) return false;
    out.banned = !banned.empty();
    // The rank is one more than the number of unbanned rows ahead. With scores 90, 80 and 80, the
    // later 80 has two ahead and ranks 3; if the 90 is banned, it ranks 2.
    if (!run("SELECT s.game_id, s.score, (SELECT COUNT(*) + 1 FROM scores o WHERE o.game_id = s.game_id"
             " AND (o.score > s.score OR (o.score = s.score AND o.reached < s.reached))"
             " AND o.name NOT IN (SELECT name FROM banned_names))"
             " FROM scores s WHERE s.name = $1 ORDER BY s.game_id DESC",
             {name}, &rows))
        return false;
    for (const auto& r : rows)
        out.bests.push_back({r[0], std::strtoll(r[1].c_str(), nullptr, 10), std::strtoll(r[2].c_str(), nullptr, 10)});
    return true;
}

bool PostgresModeration::removeScore(const std::string& gameId, const std::string& name, const ModerationNote& note,
                                     Change& out) {
    return change(note, {gameId}, out, [&](Change& c) {
        long n = 0;
        if (!run("DELETE FROM scores WHERE game_id = $1 AND name = $2", {gameId, name}, nullptr, &n)) return false;
        // Zero deleted rows means there was no such score, so the list's mark stays put and
        // gateways have nothing to reload.
        c = n > 0 ? Change::done : Change::nothing;
        return true;
    });
}

namespace {

// The lists whose marks move when a name is banned, unbanned or renamed; removeScore moves just
// the mark of its own list.
const std::vector<std::string> bothLists{std::string(names::gameNormal), std::string(names::gameEndless)};

}  // namespace

// Leaves the scores in place, since the list query hides them; unban therefore brings them back
// with their old order. A second ban changes no row, gives Change::nothing and keeps the first
// one's time and author.
bool PostgresModeration::ban(const std::string& name, const ModerationNote& note, Change& out) {
    return change(note, bothLists, out, [&](Change& c) {
        long n = 0;
        if (!run("INSERT INTO banned_names(name, banned_at, banned_by) VALUES($1, $2::bigint, $3)"
                 " ON CONFLICT(name) DO NOTHING",
                 {name, std::to_string(note.at), note.user}, nullptr, &n))
            return false;
        c = n > 0 ? Change::done : Change::nothing;
        return true;
    });
}

bool PostgresModeration::unban(const std::string& name, const ModerationNote& note, Change& out) {
    return change(note, bothLists, out, [&](Change& c) {
        long n = 0;
        if (!run("DELETE FROM banned_names WHERE name = $1", {name}, nullptr, &n)) return false;
        c = n > 0 ? Change::done : Change::nothing;
        return true;
    });
}

bool PostgresModeration::rename(const std::string& from, const std::string& to, const ModerationNote& note,
                                Change& out) {
    // Worked out before BEGIN, so a failure here needs no rollback. An empty skeleton must stop
    // the rename, as it could not be compared with other names.
    std::string skeleton = NameRules::skeleton(to);
    if (skeleton.empty()) {
        error_ = "cannot make the new name's skeleton";
        return false;
    }
    // The advisory lock lasts until change() commits or rolls back, so the check and the copy
    // below are under one lock. Tokens must move before the old account row goes, because deleting
    // that row cascades to tokens still under the old name.
    return change(note, bothLists, out, [&](Change& c) {
        std::vector<std::vector<std::string>> rows;
        // The same lock as a login making a name of this skeleton, so that neither slips past the other.
        if (!run("SELECT pg_advisory_xact_lock(hashtext($1)::bigint)", {skeleton}, &rows)) return false;
        // The new name must be free, unbanned, and look like no other account's name.
        if (!run("SELECT (SELECT COUNT(*) FROM accounts WHERE name = $1),"
                 " (SELECT COUNT(*) FROM accounts WHERE (name = $2 OR skeleton = $3) AND name <> $1) +"
                 " (SELECT COUNT(*) FROM banned_names WHERE name = $2)",
                 {from, to, skeleton}, &rows))
            return false;
        // A missing account comes first: counts of 0 and 1 give nothing, 1 and 1 give refused, 1
        // and 0 give done. The account's own row is left out of the second count, so a name may
        // change to its own look-alike; the same name again would count 0 and then break the
        // primary key, hence the explicit test.
        c = rows[0][0] == "0"                  ? Change::nothing
            : rows[0][1] != "0" || from == to  ? Change::refused
                                               : Change::done;
        if (c != Change::done) return true;
        // The account row is copied under the new name, the rows naming it follow, then the old row
        // goes: the references hold after every statement.
        return run("INSERT INTO accounts(name, password_hash, token_hash, created_at, skeleton)"
                   " SELECT $2, password_hash, token_hash, created_at, $3 FROM accounts WHERE name = $1",
                   {from, to, skeleton}, nullptr) &&
               run("UPDATE scores SET name = $2 WHERE name = $1", {from, to}, nullptr) &&
               run("UPDATE tokens SET name = $2 WHERE name = $1", {from, to}, nullptr) &&
               run("DELETE FROM accounts WHERE name = $1", {from}, nullptr);
    });
}

}  // namespace nubo::gateway
