// Thin RAII over sqlite3_stmt.
#include "gateway/SqliteStatement.h"

#include <sqlite3.h>

namespace nubo::gateway {

// Wraps one prepared statement from preparation to finalizing. A failed prepare leaves stmt_ null,
// and step then reports SQLITE_ERROR, so callers can bind first and check only the result of step.
// Read columns after step has returned SQLITE_ROW.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be bound.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
}

int SqliteStatement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

std::int64_t SqliteStatement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

bool SqliteStatement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::string SqliteStatement::text(int col) const {
    // Fetched before sqlite3_column_bytes, so that the length is that of the UTF-8 text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

}  // namespace nubo::gateway
