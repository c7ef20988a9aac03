// The statements one SQLite connection runs again and again, prepared once and kept.
#pragma once

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace nubo::gateway {

// Preparing a statement costs more than running most of ours, so a connection that repeats them keeps
// each one here, keyed by its text; a `SqliteStatement` made from the cache borrows it and hands it back
// reset, with its values unbound. A text already borrowed (a statement used inside another use of
// itself) gets a statement of its own for that use. One thread at a time, like its connection; it must
// go before the connection does.
class SqliteStatementCache {
public:
    explicit SqliteStatementCache(sqlite3* db) : db_(db) {}
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    sqlite3* db() const { return db_; }
    // The kept statement for `sql`, prepared on first use; nullptr when it is out already or does not
    // prepare (the caller then prepares one of its own).
    sqlite3_stmt* borrow(const char* sql);
    // Takes back what `borrow` gave, reset.
    void giveBack(sqlite3_stmt* stmt);

private:
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool out = false;
    };
    sqlite3* db_;
    std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace nubo::gateway
