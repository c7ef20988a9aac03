// Kept statements: prepared once per connection, handed back clean, and never shared by two uses at once.
#include "gateway/SqliteStatement.h"
#include "gateway/SqliteStatementCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace gatewaytest {

using nubo::gateway::SqliteStatement;
using nubo::gateway::SqliteStatementCache;

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// The statements that live on a connection: what a cache that re-prepared would show growing.
int statementsOn(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
}

class SqliteStatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dir_.file("kept.sqlite").c_str(), &raw), SQLITE_OK);
        db_.reset(raw);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    testsupport::TempDir dir_;
    std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace

TEST_F(SqliteStatementCacheTest, AStatementIsPreparedOnceAndComesBackResetAndUnbound) {
    SqliteStatementCache cache(db_.get());
    for (std::int64_t k = 1; k <= 50; ++k) {
        SqliteStatement ins(cache, "INSERT INTO t(k, v) VALUES(?1, ?2)");
        ins.bind(1, k).bind(2, std::string("v") + std::to_string(k));
        ASSERT_EQ(ins.step(), SQLITE_DONE);
    }
    {
        // Left mid-rows: the next use must start again from the first row.
        SqliteStatement all(cache, "SELECT k FROM t ORDER BY k");
        ASSERT_EQ(all.step(), SQLITE_ROW);
        ASSERT_EQ(all.step(), SQLITE_ROW);
    }
    {
        SqliteStatement all(cache, "SELECT k FROM t ORDER BY k");
        ASSERT_EQ(all.step(), SQLITE_ROW);
        EXPECT_EQ(all.integer(0), 1);
    }
    {
        // Values from the last use are gone: an unbound value is NULL, which no row's key is.
        SqliteStatement one(cache, "SELECT v FROM t WHERE k = ?1");
        one.bind(1, std::int64_t{7});
        ASSERT_EQ(one.step(), SQLITE_ROW);
        EXPECT_EQ(one.text(0), "v7");
    }
    {
        SqliteStatement one(cache, "SELECT v FROM t WHERE k = ?1");
        EXPECT_EQ(one.step(), SQLITE_DONE);
    }
    EXPECT_EQ(statementsOn(db_.get()), 3);
}

TEST_F(SqliteStatementCacheTest, AStatementInUseIsNotLentAgain) {
    SqliteStatementCache cache(db_.get());
    ASSERT_EQ(sqlite3_exec(db_.get(), "INSERT INTO t(k, v) VALUES(1, 'a'), (2, 'b')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    SqliteStatement outer(cache, "SELECT k FROM t ORDER BY k");
    ASSERT_EQ(outer.step(), SQLITE_ROW);
    {
        SqliteStatement inner(cache, "SELECT k FROM t ORDER BY k");
        ASSERT_EQ(inner.step(), SQLITE_ROW);
        EXPECT_EQ(inner.integer(0), 1);
        ASSERT_EQ(inner.step(), SQLITE_ROW);
    }
    // The inner use had its own statement: the outer one goes on where it was.
    ASSERT_EQ(outer.step(), SQLITE_ROW);
    EXPECT_EQ(outer.integer(0), 2);
    EXPECT_EQ(statementsOn(db_.get()), 1);
}

TEST_F(SqliteStatementCacheTest, ATextThatDoesNotPrepareFailsLikeAnyStatement) {
    SqliteStatementCache cache(db_.get());
    SqliteStatement bad(cache, "SELECT nothing FROM nowhere");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.step(), SQLITE_ERROR);
}

}  // namespace gatewaytest
