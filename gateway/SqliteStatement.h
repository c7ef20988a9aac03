// One prepared SQLite statement, finalized when it goes out of scope.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace nubo::gateway {

// Values are always bound, never spliced into the text.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    SqliteStatement& bind(int i, const std::string& s);
    SqliteStatement& bind(int i, std::int64_t v);
    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_ERROR when the statement did not prepare).
    int step();
    std::int64_t integer(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace nubo::gateway
