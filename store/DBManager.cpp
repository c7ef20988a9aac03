// The SQLite game database: start-up seeding and single statements with bound text values.
#include "store/DBManager.h"

#include <sqlite3.h>

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "store/Csv.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

engine::RefPtr<DBManager>& instanceSlot() {
    static engine::RefPtr<DBManager> instance;
    return instance;
}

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
    while (tail && tail < end) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &extra, &next);
        Statement guard(extra);
        if (rc != SQLITE_OK || guard) {
            engine::log("sqlite: more than one statement refused: %s", sql.c_str());
            return nullptr;
        }
        if (next == tail) break;
        tail = next;
    }
    return statement;
}

bool bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    int size = static_cast<int>(text.size());
    return sqlite3_bind_text(statement, index, text.data(), size, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool bindAll(sqlite3_stmt* statement, const DBManager::Params& params) {
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(params.size())) {
        engine::log("sqlite: statement takes %d values, %zu given", sqlite3_bind_parameter_count(statement),
                    params.size());
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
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

bool exec(sqlite3* db, const std::string& sql, const DBManager::Params& params = {}) {
    Statement statement = prepareOne(db, sql);
    return statement && bindAll(statement.get(), params) && runToEnd(statement.get());
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};  // NULL reads as empty text
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// The query result form: the column-name row, then one map per row. Anything SQLite rejects gives
// one empty map.
ValueVector queryRows(sqlite3* db, const std::string& sql, const DBManager::Params& params) {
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
        nameRow[names.back()] = Value(names.back());
    }
    ValueVector result{Value(std::move(nameRow))};
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ValueMap row;
        for (int j = 0; j < columns; ++j) row[names[j]] = Value(columnText(statement.get(), j));
        result.emplace_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        engine::log("query data failed: %s", sqlite3_errmsg(db));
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

}  // namespace

void DBManager::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

DBManager& DBManager::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance = engine::makeRef<DBManager>(engine::FileUtils::getInstance().getWritablePath());
        instance->init();
    }
    return *instance;
}

void DBManager::resetInstance() { instanceSlot().reset(); }

DBManager::DBManager(std::string directory) : path_(withSlash(std::move(directory)) + kFileName) {}

DBManager::~DBManager() = default;

bool DBManager::open() {
    close();
    engine::logDebug("path data %s", path_.c_str());
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection_.reset(raw);
    if (rc != SQLITE_OK) {
        engine::log("sqlite open error: %s", raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        close();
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
        engine::log("update data failed!");
        engine::log("sqlite: %s", sqlite3_errmsg(connection_.get()));
    }
    close();
    return ok;
}

ValueVector DBManager::executeQuery(const std::string& sql, const Params& params) {
    if (!open()) return {};
    ValueVector result = queryRows(connection_.get(), sql, params);
    close();
    return result;
}

bool DBManager::loadCsvData(const std::string& path, ValueVector& list) {
    std::string text;
    bool found = CSVParser::Csv::Load(path, text);
    if (!found) engine::log("cannot read %s", path.c_str());
    CSVParser::Csv csv;
    csv.parseText(text);
    if (!csv.getErrorMessage().empty()) engine::log("%s: %s", path.c_str(), csv.getErrorMessage().c_str());

    const std::vector<std::string>& header = csv.getHeader();
    for (size_t i = 0; i < csv.getRowCount(); ++i) {
        const CSVParser::Row& row = csv[i];
        if (row.size() > header.size()) {
            engine::log("%s row %zu: %zu fields, the header names %zu; the rest is left out", path.c_str(), i,
                        row.size(), header.size());
        }
        ValueMap map;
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

void DBManager::createTable() {
    if (mapInfoHasRows()) return;
    engine::logDebug("create game table");
    createMapInfo();
}

bool DBManager::createMapInfo() {
    ValueVector seed;
    if (!loadCsvData(kSeedFile, seed)) {
        engine::log("MapInfo not seeded: %s is missing or damaged", kSeedFile);
        return false;
    }
    if (!open()) return false;
    sqlite3* db = connection_.get();

    bool ok = exec(db, "begin immediate");
    if (ok && !tableExists(db, "MapInfo")) ok = exec(db, kCreateMapInfo);
    Statement insert = ok ? prepareOne(db, "insert into MapInfo values(?, ?, ?, ?, ?, ?)") : nullptr;
    ok = ok && insert;
    for (size_t k = 1; ok && k < seed.size(); ++k) {
        const ValueMap& row = seed[k].asValueMap();
        std::string mapId = fieldOf(row, "MapId");
        std::string mapType = fieldOf(row, "MapType");
        std::string mapRequire = fieldOf(row, "MapRequire");
        engine::logDebug("sql: insert into MapInfo values(%zu, '%s', '%s', '%s', '-1', '-1')", k, mapId.c_str(),
                    mapType.c_str(), mapRequire.c_str());
        sqlite3_reset(insert.get());
        ok = sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(k)) == SQLITE_OK &&
             bindText(insert.get(), 2, mapId) && bindText(insert.get(), 3, mapType) &&
             bindText(insert.get(), 4, mapRequire) && bindText(insert.get(), 5, "-1") &&
             bindText(insert.get(), 6, "-1") && runToEnd(insert.get());
    }
    insert.reset();
    ok = ok && exec(db, "commit");
    if (!ok) {
        engine::log("seeding MapInfo failed, nothing kept: %s", sqlite3_errmsg(db));
        exec(db, "rollback");
    }
    close();
    return ok;
}
