// The moderator's statements on SQLite.
#include "gateway/SqliteModeration.h"

#include "gateway/NameRules.h"
#include "gateway/SqliteStatement.h"

#include <sqlite3.h>

namespace nubo::gateway {

namespace {

// Lets a moderator read lists and accounts, and remove scores, ban, unban or rename, over one
// SQLite connection that open prepares and the destructor closes. The reads run their statements
// directly. Each write passes a lambda to change, which wraps it in a transaction, adds the log
// row and decides between commit and rollback. The lambda reports two things: its return value
// says whether the database worked, and the Change it sets says what came of the request. Failures
// leave their text in error_ through fail.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Rows a write changed, or -1 when it failed.
int changed(sqlite3* db, SqliteStatement& s) { return s.step() == SQLITE_DONE ? sqlite3_changes(db) : -1; }

}  // namespace

// IF NOT EXISTS lets this run at every open. The log's id is an INTEGER PRIMARY KEY, so SQLite
// assigns it when an insert leaves it out.
const char* const SqliteModeration::schemaSql =
    "CREATE TABLE IF NOT EXISTS banned_names(name TEXT PRIMARY KEY, banned_at INTEGER NOT NULL,"
    " banned_by TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS moderation_log(id INTEGER PRIMARY KEY, at INTEGER NOT NULL,"
    " unix_user TEXT NOT NULL, action TEXT NOT NULL);";

const char* const SqliteModeration::listSql =
    "SELECT name, score FROM scores WHERE game_id = ?1 AND name NOT IN (SELECT name FROM banned_names)"
    " ORDER BY score DESC, reached LIMIT ?2 OFFSET ?3";

std::unique_ptr<SqliteModeration> SqliteModeration::open(const std::string& path, std::string& error) {
    sqlite3* raw = nullptr;
    // Without SQLITE_OPEN_CREATE a mistyped path is an error instead of a new, empty database.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Takes ownership before rc is checked, because SQLite can hand out a handle even when opening
    // fails, and that handle must be closed too.
    std::unique_ptr<SqliteModeration> m(new SqliteModeration(raw));
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    // Set before the first statements, since creating the tables may already have to wait for
    // another connection's lock.
    sqlite3_busy_timeout(raw, 5000);
    if (!exec(raw, "PRAGMA foreign_keys=ON") || !exec(raw, schemaSql)) {
        error = std::string("cannot prepare ") + path + ": " + sqlite3_errmsg(raw);
        return nullptr;
    }
    return m;
}

// Also runs after a failed open, where db_ may be null; sqlite3_close_v2 ignores null.
SqliteModeration::~SqliteModeration() { sqlite3_close_v2(db_); }

// Reads the connection's latest error, so call it before any further SQLite call replaces the
// message. It returns false so that callers can return its result directly.
bool SqliteModeration::fail(const char* what) {
    error_ = std::string(what) + ": " + sqlite3_errmsg(db_);
    return false;
}

template <class Body>
bool SqliteModeration::change(const ModerationNote& note, Change& out, Body body) {
    // Takes the write lock at once, so what body reads cannot be changed by another connection
    // before body writes.
    if (!exec(db_, "BEGIN IMMEDIATE")) return fail("cannot begin");
    bool ok = body(out);
    // The log row shares the transaction with the change, so neither is stored without the other.
    // Requests that end as nothing or refused are not logged.
    if (ok && out == Change::done) {
        SqliteStatement log(db_, "INSERT INTO moderation_log(at, unix_user, action) VALUES(?1, ?2, ?3)");
        log.bind(1, note.at).bind(2, note.user).bind(3, note.action);
        ok = log.step() == SQLITE_DONE;
    }
    if (!ok) {
        // Comes before the ROLLBACK, which would overwrite the error message.
        fail("the change failed");
        exec(db_, "ROLLBACK");
        return false;
    }
    // Nothing was changed, so the transaction is only closed. The call still returns true: the
    // caller learns the outcome from out.
    if (out != Change::done) {
        exec(db_, "ROLLBACK");
        return true;
    }
    return exec(db_, "COMMIT") || fail("cannot commit");
}

bool SqliteModeration::list(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) {
    out.clear();
    SqliteStatement s(db_, listSql);
    s.bind(1, gameId).bind(2, static_cast<std::int64_t>(limit)).bind(3, std::int64_t{0});
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(ScoreRow{s.text(0), s.integer(1)});
    // The loop also ends on an error; only SQLITE_DONE means the list is complete.
    return rc == SQLITE_DONE || fail("cannot read the list");
}

bool SqliteModeration::show(const std::string& name, AccountView& out) {
    out = AccountView{};
    SqliteStatement a(db_, "SELECT password_hash <> '', created_at FROM accounts WHERE name = ?1");
    a.bind(1, name);
    int rc = a.step();
    // A missing account is no failure: out.exists stays false, and the ban and scores are still
    // looked up, since a name can be banned without having an account.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail("cannot read the account");
    if (rc == SQLITE_ROW) {
        out.exists = true;
        out.named = a.integer(0) != 0;
        out.createdAt = a.integer(1);
    }
    SqliteStatement b(db_, "SELECT 1 FROM banned_names WHERE name = ?1");
    b.bind(1, name);
    out.banned = b.step() == SQLITE_ROW;
    // A rank is one plus the number of unbanned rows ahead. With scores 90, 70 and 70 reached at
    // 5, 3 and 8, the last row has two ahead and ranks 3, in step with the order of listSql.
    SqliteStatement s(db_,
                      "SELECT s.game_id, s.score, (SELECT COUNT(*) + 1 FROM scores o WHERE o.game_id = s.game_id"
                      " AND (o.score > s.score OR (o.score = s.score AND o.reached < s.reached))"
                      " AND o.name NOT IN (SELECT name FROM banned_names))"
                      " FROM scores s WHERE s.name = ?1 ORDER BY s.game_id DESC");
    s.bind(1, name);
    while ((rc = s.step()) == SQLITE_ROW) out.bests.push_back({s.text(0), s.integer(1), s.integer(2)});
    return rc == SQLITE_DONE || fail("cannot read the scores");
}

bool SqliteModeration::removeScore(const std::string& gameId, const std::string& name, const ModerationNote& note,
                                   Change& out) {
    return change(note, out, [&](Change& c) {
        SqliteStatement del(db_, "DELETE FROM scores WHERE game_id = ?1 AND name = ?2");
        del.bind(1, gameId).bind(2, name);
        int n = changed(db_, del);
        // Zero rows means there was no such score, which is an outcome and not an error; only -1
        // makes the lambda return false.
        c = n > 0 ? Change::done : Change::nothing;
        return n >= 0;
    });
}

bool SqliteModeration::ban(const std::string& name, const ModerationNote& note, Change& out) {
    return change(note, out, [&](Change& c) {
        // Banning a name twice keeps the first row with its time and moderator; the conflict
        // changes 0 rows and so gives Change::nothing.
        SqliteStatement ins(db_,
                            "INSERT INTO banned_names(name, banned_at, banned_by) VALUES(?1, ?2, ?3)"
                            " ON CONFLICT(name) DO NOTHING");
        ins.bind(1, name).bind(2, note.at).bind(3, note.user);
        int n = changed(db_, ins);
        c = n > 0 ? Change::done : Change::nothing;
        return n >= 0;
    });
}

bool SqliteModeration::unban(const std::string& name, const ModerationNote& note, Change& out) {
    return change(note, out, [&](Change& c) {
        SqliteStatement del(db_, "DELETE FROM banned_names WHERE name = ?1");
        del.bind(1, name);
        int n = changed(db_, del);
        c = n > 0 ? Change::done : Change::nothing;
        return n >= 0;
    });
}

bool SqliteModeration::rename(const std::string& from, const std::string& to, const ModerationNote& note,
                              Change& out) {
    std::string skeleton = NameRules::skeleton(to);
    if (skeleton.empty()) return fail("cannot make the new name's skeleton");
    return change(note, out, [&](Change& c) {
        // The new name must be free, unbanned, and look like no other account's name.
        SqliteStatement taken(db_,
                              "SELECT (SELECT COUNT(*) FROM accounts WHERE name = ?1),"
                              " (SELECT COUNT(*) FROM accounts WHERE (name = ?2 OR skeleton = ?3) AND name <> ?1) +"
                              " (SELECT COUNT(*) FROM banned_names WHERE name = ?2)");
        // Column 0 tells whether the old account exists. Column 1 adds up accounts that clash by
        // name or skeleton and bans on the new name. The old account is left out of the clash
        // count, so a new name that resembles only its own old one is allowed.
        taken.bind(1, from).bind(2, to).bind(3, skeleton);
        if (taken.step() != SQLITE_ROW) return false;
        // A missing account is tested first, so it gives nothing even when the new name is taken.
        c = taken.integer(0) == 0                  ? Change::nothing
            : taken.integer(1) != 0 || from == to  ? Change::refused
                                                   : Change::done;
        if (c != Change::done) return true;
        // Every row that names the account changes in this transaction; the references are checked at
        // its commit, when they agree again.
        if (!exec(db_, "PRAGMA defer_foreign_keys=ON")) return false;
        // The parent row changes first, leaving scores and tokens pointing at a missing name until
        // the loop below has run; immediate foreign key checks would reject this.
        SqliteStatement account(db_, "UPDATE accounts SET name = ?2, skeleton = ?3 WHERE name = ?1");
        account.bind(1, from).bind(2, to).bind(3, skeleton);
        if (changed(db_, account) != 1) return false;
        for (const char* sql : {"UPDATE scores SET name = ?2 WHERE name = ?1", "UPDATE tokens SET name = ?2 WHERE name = ?1"}) {
            SqliteStatement u(db_, sql);
            u.bind(1, from).bind(2, to);
            // Zero rows is fine here, as an account may have no scores or tokens.
            if (changed(db_, u) < 0) return false;
        }
        return true;
    });
}

}  // namespace nubo::gateway
