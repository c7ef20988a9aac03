// Kept statements, reset between uses.
#include "gateway/SqliteStatementCache.h"

#include <sqlite3.h>

#include <string_view>

namespace nubo::gateway {

// Keeps prepared statements by their SQL text and lends each to one user at a time. borrow
// prepares on first use and marks the entry as out; giveBack resets it and clears the mark.
SqliteStatementCache::~SqliteStatementCache() {
    for (auto& [sql, k] : kept_) sqlite3_finalize(k.stmt);
}

sqlite3_stmt* SqliteStatementCache::borrow(const char* sql) {
    auto it = kept_.find(std::string_view(sql));
    if (it == kept_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK || !stmt) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        it = kept_.emplace(sql, Kept{stmt, false}).first;
    }
    if (it->second.out) return nullptr;
    it->second.out = true;
    return it->second.stmt;
}

void SqliteStatementCache::giveBack(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    // sqlite3_reset keeps bound values, so without this the next borrower could run with old ones.
    sqlite3_clear_bindings(stmt);
    for (auto& [sql, k] : kept_)
        if (k.stmt == stmt) k.out = false;
}

}  // namespace nubo::gateway
