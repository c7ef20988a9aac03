// The SQLite game database: start-up seeding and single statements with bound text values.
#include "store/DBManager.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "store/Csv.h"
#include "store/NumberText.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Holds the one reference that getInstance() fills and resetInstance() empties, created on first
// use.
engine::RefPtr<DBManager>& instanceSlot() {
    static engine::RefPtr<DBManager> instance;
    return instance;
}

// An empty directory stays empty, which leaves path_ as the bare file name, relative to the
// working directory.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Prepares the one statement in `sql`. Text after it that holds another statement is refused:
// a call runs exactly one statement.
Statement prepareOne(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
        return nullptr;
    }
    Statement statement(raw);
    if (!statement) return nullptr;  // only blanks or comments
    const char* end = sql.data() + sql.size();
    // Compiles what follows the first statement without running it. "select 1; -- note" passes, as
    // the rest yields no statement; "select 1; select 2" is refused, and so is a tail that doesn't
    // compile.
    while (tail && tail < end) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &extra, &next);
        Statement guard(extra);
        if (rc != SQLITE_OK || guard) {
            engine::log("sqlite: more than one statement refused: %s", sql.c_str());
            return nullptr;
        }
        // A tail that makes no progress would otherwise loop for ever.
        if (next == tail) break;
        tail = next;
    }
    return statement;
}

bool bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    int size = static_cast<int>(text.size());
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the
    // statement is stepped.
    return sqlite3_bind_text(statement, index, text.data(), size, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool bindAll(sqlite3_stmt* statement, const DBManager::Params& params) {
    // SQLite reads an unbound parameter as NULL without complaint, so a wrong count is stopped
    // here before anything is written.
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(params.size())) {
        engine::log("sqlite: statement takes %d values, %zu given", sqlite3_bind_parameter_count(statement),
                    params.size());
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, the vector from 0.
        if (!bindText(statement, static_cast<int>(i + 1), params[i])) return false;
    }
    return true;
}

// Steps to the end, ignoring rows.
bool runToEnd(sqlite3_stmt* statement) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

// Stops at the first step that fails. Callers read the reason from the connection with
// sqlite3_errmsg, so they must do so before running anything else on it.
bool exec(sqlite3* db, const std::string& sql, const DBManager::Params& params = {}) {
    Statement statement = prepareOne(db, sql);
    return statement && bindAll(statement.get(), params) && runToEnd(statement.get());
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};  // NULL reads as empty text
    // The byte count is asked for after the text, since fetching the text may convert the value
    // and change its length. Using the count also keeps embedded zero bytes.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// The query result form: the column-name row, then one map per row. Anything SQLite rejects gives
// one empty map.
ValueVector queryRows(sqlite3* db, const std::string& sql, const DBManager::Params& params) {
    // Both a rejected query and one without matches have size 1: the first holds an empty map, the
    // second the column names. Data is present only when size() > 1.
    const ValueVector rejected{Value(ValueMap{})};
    Statement statement = prepareOne(db, sql);
    if (!statement || !bindAll(statement.get(), params)) {
        engine::log("query data failed: %s", sqlite3_errmsg(db));
        return rejected;
    }
    int columns = sqlite3_column_count(statement.get());
    std::vector<std::string> names;
    ValueMap nameRow;
    for (int j = 0; j < columns; ++j) {
        const char* name = sqlite3_column_name(statement.get(), j);
        names.emplace_back(name ? name : "");
        // The first row maps each column name to itself, so "select ID ..." starts with {ID:
        // "ID"}.
        nameRow[names.back()] = Value(names.back());
    }
    ValueVector result{Value(std::move(nameRow))};
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ValueMap row;
        // Rows are keyed by name: two columns of the same name share one entry and the later one
        // wins.
        for (int j = 0; j < columns; ++j) row[names[j]] = Value(columnText(statement.get(), j));
        result.emplace_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        engine::log("query data failed: %s", sqlite3_errmsg(db));
        // A failure part-way throws away the rows already read, so a caller never takes a partial
        // result for a whole one.
        return rejected;
    }
    return result;
}

bool tableExists(sqlite3* db, const char* name) {
    ValueVector rows = queryRows(db, "select name from sqlite_master where type='table' and name=?", {name});
    return rows.size() > 1;
}

std::string fieldOf(const ValueMap& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second.asString();
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Absent, or a regular file: SQLite never opens a FIFO (it would block) or a device.
bool isAbsentOrRegular(const std::string& path, std::string& reason) {
    struct stat st {};
    // lstat judges a link itself, not its target. Any failure counts as absent here; if the path
    // is unusable for another reason, the open that follows reports it.
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    reason = S_ISDIR(st.st_mode) ? "a directory" : S_ISLNK(st.st_mode) ? "a link" : "not a regular file";
    return false;
}

// lstat again, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;

using Connection = std::unique_ptr<sqlite3, DBManager::Close>;

// A connection to a file that is already known to be absent or regular.
Connection openFile(const std::string& path, int flags, std::string& error) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // too. It is owned before rc is looked at, and its message is read before the reset.
    Connection db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        db.reset();
    }
    return db;
}

// Empty when SQLite finds the file sound.
std::string quickCheck(sqlite3* db) {
    ValueVector rows = queryRows(db, "pragma quick_check", {});
    // A sound file gives exactly two rows: the column names and a single "ok". Anything else
    // returns a text that says what was found.
    if (rows.size() == 2) {
        const ValueMap& row = rows[1].asValueMap();
        if (!row.empty() && row.begin()->second.asString() == "ok") return {};
        if (!row.empty()) return row.begin()->second.asString();
    }
    return sqlite3_errmsg(db);
}

// Every row's MapId and count, in the table's order; false when the query is rejected.
bool readStarsOf(sqlite3* db, std::vector<std::pair<std::string, int>>& stars) {
    // Read straight from the statement: every start reads the stars of both files, and the query
    // form's maps would cost several times the reading itself.
    Statement statement = prepareOne(db, "select MapId, Star from MapInfo");
    if (!statement) return false;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        stars.emplace_back(columnText(statement.get(), 0), NumberText::toInt(columnText(statement.get(), 1)));
    }
    // After a failure the rows read so far stay in stars, so callers must use them only on true.
    return rc == SQLITE_DONE;
}

// Each map's count, the highest when a MapId is there twice.
std::map<std::string, int> highestByMap(const std::vector<std::pair<std::string, int>>& stars) {
    // For example, (5, 1) and (5, 3) become one entry, 5 with 3.
    std::map<std::string, int> highest;
    for (const auto& [mapId, star] : stars) {
        auto [it, added] = highest.emplace(mapId, star);
        if (!added) it->second = std::max(it->second, star);
    }
    return highest;
}

bool isLockedByAnother(sqlite3* db) {
    // The low byte is the primary result code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY.
    int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}
}  // namespace

// sqlite3_close_v2 accepts a connection that still has unfinalized statements and finishes closing
// once they are gone.
void DBManager::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

DBManager& DBManager::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        // The slot is filled before init() runs, so a getInstance() call from within init() gets
        // this same object and doesn't build a second one.
        instance = engine::makeRef<DBManager>(engine::FileUtils::getInstance().getWritablePath());
        instance->init();
    }
    return *instance;
}

// Drops only the slot's reference; the next getInstance() builds and initialises a new object.
void DBManager::resetInstance() { instanceSlot().reset(); }

DBManager::DBManager(std::string directory) : path_(withSlash(std::move(directory)) + kFileName) {}

DBManager::~DBManager() = default;

// Each operation opens its own connection and closes it at the end, so none is held between calls.
// An absent file is created, empty, by the open itself; on failure lastError_ has the reason.
bool DBManager::open() {
    close();
    engine::logDebug("path data %s", path_.c_str());
    std::string reason;
    if (!isAbsentOrRegular(path_, reason)) {
        lastError_ = "the database is " + reason;
        engine::log("sqlite open error: %s", lastError_.c_str());
        return false;
    }
    connection_ = openFile(path_, kOpenFlags, lastError_);
    if (!connection_) {
        engine::log("sqlite open error: %s", lastError_.c_str());
        return false;
    }
    return true;
}

void DBManager::close() { connection_.reset(); }

bool DBManager::executeUpdate(const std::string& sql, const Params& params) {
    if (!open()) return false;
    bool ok = exec(connection_.get(), sql, params);
    if (ok) {
        engine::logDebug("update data ok!");
    } else {
        // Read before close(), because the message belongs to the connection.
        lastError_ = sqlite3_errmsg(connection_.get());
        engine::log("update data failed!");
        engine::log("sqlite: %s", lastError_.c_str());
    }
    close();
    return ok;
}

// Callers can tell three outcomes apart: an empty vector when the file doesn't open, one empty map
// when SQLite rejects the statement, and otherwise the name row followed by the data.
ValueVector DBManager::executeQuery(const std::string& sql, const Params& params) {
    if (!open()) return {};
    ValueVector result = queryRows(connection_.get(), sql, params);
    close();
    return result;
}

// Appends one map per CSV row to list, the header row included as the first. Rows may have been
// added even when it returns false, so the result must be checked before list is used. An empty
// file that exists returns true and adds nothing.
bool DBManager::loadCsvData(const std::string& path, ValueVector& list) {
    std::string text;
    bool found = CSVParser::Csv::Load(path, text);
    if (!found) engine::log("cannot read %s", path.c_str());
    if (found && text.empty()) engine::log("%s is empty: it adds no rows", path.c_str());
    CSVParser::Csv csv;
    csv.parseText(text);
    if (!csv.getErrorMessage().empty()) engine::log("%s: %s", path.c_str(), csv.getErrorMessage().c_str());

    // After a syntax error that stops the parse the header is empty, so each row kept so far
    // becomes an empty map; the message then makes the result false.
    const std::vector<std::string>& header = csv.getHeader();
    for (size_t i = 0; i < csv.getRowCount(); ++i) {
        const CSVParser::Row& row = csv[i];
        if (row.size() > header.size()) {
            engine::log("%s row %zu: %zu fields, the header names %zu; the rest is left out", path.c_str(), i,
                        row.size(), header.size());
        }
        ValueMap map;
        // A short row simply lacks its last columns, which fieldOf() later reads as empty text.
        // With a header of 4, a row of 3 fills three names and a row of 5 loses its last field.
        size_t named = std::min(row.size(), header.size());
        for (size_t j = 0; j < named; ++j) map[header[j]] = Value(row[j]);
        list.emplace_back(std::move(map));
    }
    return found && csv.getErrorMessage().empty();
}

bool DBManager::mapInfoHasRows() {
    if (!open()) return false;
    sqlite3* db = connection_.get();
    bool hasRows =
        tableExists(db, "MapInfo") && queryRows(db, "select ID from MapInfo limit 1", {}).size() > 1;
    close();
    return hasRows;
}

// Returns what is wrong with the file, or empty text when it is sound. An absent file also gives
// empty text, so a first start is not taken for damage.
std::string DBManager::checkDatabaseFile(const std::string& path) {
    std::string reason;
    if (!isAbsentOrRegular(path, reason)) return reason;
    if (!exists(path)) return {};
    // A journal left by a write that was killed is SQLite's own to roll back before anything is
    // judged, and it does so only on a connection that may write (never creating the file).
    if (!isAbsentOrRegular(path + "-journal", reason)) return "its journal is " + reason;
    auto db = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, reason);
    if (!db) return reason;
    return quickCheck(db.get());
}

void DBManager::moveDamagedAside(const std::string& reason) {
    // The connection goes first, so that this object doesn't hold the file open while it is
    // renamed.
    close();
    // One time is taken for all the moves, so the database and its side files are set aside under
    // the same moment.
    int64_t now = engine::TimeSource::now();
    std::string kept = engine::FileUtils::moveAside(path_, now);
    // A journal left beside it belongs to the damaged file, not to the one rebuilt in its place.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (exists(path_ + suffix)) engine::FileUtils::moveAside(path_ + suffix, now);
    }
    if (kept.empty()) {
        engine::log("%s is damaged (%s) and cannot be moved aside", path_.c_str(), reason.c_str());
        return;
    }
    engine::log("%s is damaged (%s): kept as %s, rebuilt from %s", path_.c_str(), reason.c_str(),
                fileName(kept).c_str(), kSeedFile);
}

// The order matters: damage is moved away first, so that the row check sees either a sound file or
// none. On a first start the check creates an empty file, finds no rows, the seed fills it, and
// settleCopy() then makes the first copy.
void DBManager::createTable() {
    if (std::string damage = checkDatabaseFile(path_); !damage.empty()) moveDamagedAside(damage);
    bool rebuilt = false;
    if (!mapInfoHasRows()) {
        engine::logDebug("create game table");
        rebuilt = createMapInfo();
    }
    settleCopy(rebuilt);
}

// Brings the database and its copy into agreement at start: stars flow back from the copy when it
// has more, and then the copy is refreshed if the two still differ.
void DBManager::settleCopy(bool rebuilt) {
    Stars theirs;
    Stars ours;
    std::string why;
    CopyRead copy = readCopyStars(theirs, why);
    bool oursRead = readStars(ours);
    // Stars only ever rise, so a copy above the database holds the player's own counts: the database
    // was rebuilt, or an earlier start could not take them back.
    if (copy == CopyRead::Read && oursRead && holdsStarsAbove(theirs, ours)) {
        // The costlier check runs only when the copy is about to be used as a source. One that
        // fails it counts as unreadable even though its stars could be read.
        if (std::string damage = checkDatabaseFile(copyPath()); !damage.empty()) {
            copy = CopyRead::Unreadable;
            why = damage;
        } else if (takeStarsBack(theirs, ours)) {
            // Read again, so that the comparison at the end sees the counts just taken back.
            oursRead = readStars(ours);
        }
    }
    if (copy == CopyRead::InUse) {
        engine::log("%s is in use by another program (%s): its stars are taken back at a later start",
                    copyPath().c_str(), why.c_str());
    }
    // The player is told only when the database was rebuilt and the copy was no help. An absent
    // copy or one in use sets no notice.
    if (rebuilt && copy == CopyRead::Unreadable) {
        engine::log("%s holds no stars to take back (%s)", copyPath().c_str(), why.c_str());
        notice_ = "The map database was damaged and rebuilt; the stars of levels already won could not be "
                  "recovered, but no level was lost.";
    }
    // Every write brings the copy up to date, so at start it is behind only after a write whose
    // refresh never ran (a kill in between), or when it is missing or unreadable. Reading its stars
    // costs a fraction of the backup's syncs, which would otherwise delay every start.
    if (copy == CopyRead::Read && oursRead && theirs == ours) return;
    // If the stars could not be taken back, refreshCopy() still finds the copy ahead and leaves it
    // alone, so a later start can try again.
    refreshCopy();
}

// Reads the copy and says how that went; stars is meaningful only with Read, and why is filled for
// Unreadable and InUse.
DBManager::CopyRead DBManager::readCopyStars(Stars& stars, std::string& why) {
    stars.clear();
    std::string copy = copyPath();
    if (!exists(copy)) return CopyRead::Absent;
    if (!isAbsentOrRegular(copy, why)) return CopyRead::Unreadable;
    // Read-only and without the create flag, so looking at the copy neither changes it nor makes
    // one.
    Connection source = openFile(copy, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, why);
    if (!source) return CopyRead::Unreadable;
    if (readStarsOf(source.get(), stars)) return CopyRead::Read;
    why = sqlite3_errmsg(source.get());
    // The difference decides the copy's fate in refreshCopy(): an unreadable one is moved aside,
    // one in use stays where it is.
    return isLockedByAnother(source.get()) ? CopyRead::InUse : CopyRead::Unreadable;
}

bool DBManager::readStars(Stars& stars) {
    stars.clear();
    if (!open()) return false;
    bool read = readStarsOf(connection_.get(), stars);
    close();
    // Leaves no partial list behind: after a failure stars is empty.
    if (!read) stars.clear();
    return read;
}

bool DBManager::holdsStarsAbove(const Stars& copy, const Stars& ours) {
    const std::map<std::string, int> have = highestByMap(ours);
    return std::any_of(copy.begin(), copy.end(), [&](const auto& entry) {
        auto it = have.find(entry.first);
        // A map the database lacks counts as -1, the value seeding writes. With 2 in the copy,
        // both -1 and a missing map give true; a copy count of -1 never does.
        return entry.second > (it == have.end() ? -1 : it->second);
    });
}

// Raises counts and never lowers them: with 3 in the copy and 1 here the map gets 3, with 2 and 3
// it is left alone. Maps the database doesn't have are skipped, not inserted.
bool DBManager::takeStarsBack(const Stars& copyStars, const Stars& ourStars) {
    // The update touches every row of a MapId, so each side is first reduced to one count per map.
    const std::map<std::string, int> copy = highestByMap(copyStars);
    const std::map<std::string, int> ours = highestByMap(ourStars);
    if (!open()) return false;
    size_t taken = 0;
    // Takes the write lock at once, so a busy database fails here and not between two updates. All
    // the counts change together or none do.
    bool ok = exec(connection_.get(), "begin immediate");
    for (auto it = copy.begin(); ok && it != copy.end(); ++it) {
        auto have = ours.find(it->first);
        if (have == ours.end() || have->second >= it->second) continue;
        ok = exec(connection_.get(), "update MapInfo set Star=? where MapId=?",
                  {NumberText::fromInt(it->second), it->first});
        ++taken;
    }
    ok = ok && exec(connection_.get(), "commit");
    std::string copyName = fileName(copyPath());
    if (ok) {
        engine::log("%s: the stars of %zu maps were taken back from %s", path_.c_str(), taken, copyName.c_str());
    } else {
        // Saved before the rollback, which would replace the connection's message. If "begin"
        // itself failed, the rollback fails too and its result is ignored.
        lastError_ = sqlite3_errmsg(connection_.get());
        engine::log("%s: the stars could not be taken back from %s (%s); it keeps them for a later start",
                    path_.c_str(), copyName.c_str(), lastError_.c_str());
        exec(connection_.get(), "rollback");
    }
    close();
    return ok;
}

// Returns false in every case, so that refreshCopy() can record the reason and leave in one
// statement.
bool DBManager::keepCopy(const std::string& why) {
    lastError_ = why;
    engine::log("the copy %s of the stars is kept as it is (%s)", copyPath().c_str(), why.c_str());
    return false;
}

// A file that is already absent counts as removed. The journal goes too, since SQLite could
// otherwise roll an old one back into the new file of that name.
bool DBManager::removeStale(const std::string& path, std::string& error) {
    for (const std::string& name : {path, path + "-journal"}) {
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove " + fileName(name) + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Copies the database through connection_, which the caller must have opened. The target
// connection closes on return, so the file is complete and closed before it is renamed.
bool DBManager::backupInto(const std::string& copy, std::string& error) {
    std::string reason;
    if (!isAbsentOrRegular(copy, reason)) {
        error = "the copy is " + reason;
        return false;
    }
    auto target = openFile(copy, kOpenFlags, error);
    if (!target) return false;
    bool ok = false;
    if (sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", connection_.get(), "main")) {
        // -1 asks for all pages in one step, so anything other than SQLITE_DONE means the copy is
        // not whole.
        ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        sqlite3_backup_finish(backup);
    }
    // SQLite leaves backup errors on the target connection, and finishing the backup comes first
    // so that errors from the steps are there as well.
    if (!ok) error = sqlite3_errmsg(target.get());
    return ok;
}

// Replaces the copy with the database's present state, unless that would lose something: a copy in
// use or ahead on stars is kept, and an unreadable one is first moved aside.
bool DBManager::refreshCopy() {
    std::string copy = copyPath();
    Stars theirs;
    Stars ours;
    std::string why;
    switch (readCopyStars(theirs, why)) {
    case CopyRead::InUse:
        return keepCopy("another program holds it: " + why);
    case CopyRead::Read:
        // When the read fails, ours is empty and each map counts as -1, so a copy with any count
        // of 0 or more is kept.
        readStars(ours);  // a database that does not read holds no stars
        if (holdsStarsAbove(theirs, ours)) return keepCopy("it holds stars the database lacks");
        break;
    case CopyRead::Unreadable: {
        // What is left of it may still be of use to the player: it is kept, not written over.
        std::string kept = engine::FileUtils::moveAside(copy, engine::TimeSource::now());
        if (kept.empty()) return keepCopy("it does not read (" + why + ") and cannot be moved aside");
        engine::log("the copy %s does not read (%s): kept as %s", copy.c_str(), why.c_str(), fileName(kept).c_str());
        break;
    }
    case CopyRead::Absent:
        break;
    }
    if (!open()) return false;
    // The backup goes to a file of its own, renamed over the copy only once whole: a full disk or
    // any other failure leaves the previous copy where it is, and a damaged copy is simply replaced.
    std::string fresh = copy + kCopyTempSuffix;
    std::string error;
    bool ok = removeStale(fresh, error) && backupInto(fresh, error);
    close();
    // Both names are in the same directory, so the rename swaps the file in one step: a reader
    // finds either the old copy or the new one.
    if (ok && ::rename(fresh.c_str(), copy.c_str()) != 0) {
        error = std::string("cannot replace the copy: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        // A separate string, so that a failed clean-up doesn't hide the error that caused it.
        std::string ignored;
        removeStale(fresh, ignored);
        lastError_ = error;
        engine::log("the copy %s of the stars was not brought up to date (%s); the previous one stays",
                    copy.c_str(), error.c_str());
    }
    return ok;
}

// Hands the text over and empties the member, so a notice is given out once.
std::string DBManager::takeNotice() { return std::exchange(notice_, std::string()); }

// Fills MapInfo from the seed file in one transaction and returns true only once it is committed.
// A seed with no data rows also returns true but leaves the table empty, so the next start seeds
// again.
bool DBManager::createMapInfo() {
    ValueVector seed;
    // The seed is read in full before the database is opened, so a damaged seed changes nothing
    // there.
    if (!loadCsvData(kSeedFile, seed)) {
        engine::log("MapInfo not seeded: %s is missing or damaged", kSeedFile);
        return false;
    }
    if (!open()) return false;
    sqlite3* db = connection_.get();

    bool ok = exec(db, "begin immediate");
    // The table is created inside the transaction, so a failed seeding takes it away again.
    if (ok && !tableExists(db, "MapInfo")) ok = exec(db, kCreateMapInfo);
    // Prepared only now because SQLite needs the table to exist; the one statement then serves
    // every row.
    Statement insert = ok ? prepareOne(db, "insert into MapInfo values(?, ?, ?, ?, ?, ?)") : nullptr;
    ok = ok && insert;
    // Entry 0 is the header row. The index doubles as the first column's value, so the first data
    // row gets 1.
    for (size_t k = 1; ok && k < seed.size(); ++k) {
        const ValueMap& row = seed[k].asValueMap();
        std::string mapId = fieldOf(row, "MapId");
        std::string mapType = fieldOf(row, "MapType");
        std::string mapRequire = fieldOf(row, "MapRequire");
        engine::logDebug("sql: insert into MapInfo values(%zu, '%s', '%s', '%s', '-1', '-1')", k, mapId.c_str(),
                    mapType.c_str(), mapRequire.c_str());
        // A statement that has been stepped refuses new bindings until it is reset; before the
        // first row the call does nothing.
        sqlite3_reset(insert.get());
        ok = sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(k)) == SQLITE_OK &&
             bindText(insert.get(), 2, mapId) && bindText(insert.get(), 3, mapType) &&
             bindText(insert.get(), 4, mapRequire) && bindText(insert.get(), 5, "-1") &&
             bindText(insert.get(), 6, "-1") && runToEnd(insert.get());
    }
    // Finalized before the commit or rollback, so that no statement is open when the transaction
    // ends and the connection closes.
    insert.reset();
    ok = ok && exec(db, "commit");
    if (!ok) {
        // Logged ahead of the rollback, while the connection still has the message of the step
        // that failed.
        engine::log("seeding MapInfo failed, nothing kept: %s", sqlite3_errmsg(db));
        exec(db, "rollback");
    }
    close();
    return ok;
}
