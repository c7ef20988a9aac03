// The handler in this process over a real SQLite file: what spends the hourly allowance of new
// accounts; and the store's own token look-up on a file of the first schema.
#include "gateway/Credentials.h"
#include "gateway/Gateway.h"
#include "gateway/SqliteStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace nubo::gateway;

// Drives a Gateway in this process with a clock that stands still, and reads what was spent of a
// small accountsPerHour from later answers: 200 for an account made, 429 for none left, 503 for a
// failed or busy request. handle() answers through a callback, so Replies gathers the answers
// under a mutex and lets the test wait for a number of them. OutageStore sits between the gateway
// and SQLite to make creations fail on demand. The last test leaves the gateway out and asks
// SqliteStore directly about a token in a version 1 file.
struct Replies {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<GatewayReply> all;

    // The callback keeps a pointer to this object, which must therefore outlive the last answer;
    // the tests wait for as many answers as they sent requests. Notifying under the lock keeps a
    // waiter from returning, and the object from being destroyed, before notify_all is done.
    ReplyDone collector() {
        return [this](GatewayReply r) {
            std::lock_guard lock(mutex);
            all.push_back(std::move(r));
            arrived.notify_all();
        };
    }
    // Answers that came before the call count as well, since the size is checked before sleeping.
    // There is no time limit, so n must not exceed the number of requests sent.
    void waitFor(std::size_t n) {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return all.size() >= n; });
    }
};

// Reads the status inside the JSON body, which is separate from the HTTP status in GatewayReply. A
// body without that key gives -1, which cannot be taken for the 1 of a successful login.
int replyStatus(const GatewayReply& r) {
    Json::Value v;
    Json::Reader().parse(r.body, v);
    return v.get("status", -1).asInt();
}

// Both readings are constant, so the hour never moves on and no allowance can come back through
// time passing.
GatewayClock fixedClock() {
    return GatewayClock{[] { return std::int64_t{1798000000}; }, [] { return 1000.0; }};
}

// A real SQLite store whose new accounts fail while `down` is set, as during an outage of the disk.
class OutageStore final : public GatewayStore {
public:
    explicit OutageStore(GatewayStore& real) : real_(real) {}
    // The test changes this only after the previous answer has arrived, so no creation is under
    // way at that moment.
    bool down = true;

    bool ping() override { return real_.ping(); }
    bool findAccount(const std::string& name, std::optional<AccountRecord>& out) override {
        return real_.findAccount(name, out);
    }
    bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) override {
        return real_.hasToken(name, tokenHash, out);
    }
    bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                   std::vector<ScoreRow>& out) override {
        return real_.topScores(gameId, offset, limit, out);
    }
    bool changeMark(const std::string& gameId, std::uint64_t& out) override { return real_.changeMark(gameId, out); }
    void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                       std::int64_t now, WriteDone done) override {
        // Reports the failure at once, on the caller's thread, and leaves the real store
        // untouched. The other calls still pass through, so only creations suffer from the outage.
        if (down) return done(WriteOutcome::failed);
        real_.createAccount(name, passwordHash, tokenHash, now, std::move(done));
    }
    void link(const LinkRequest& request, WriteDone done) override { real_.link(request, std::move(done)); }
    void setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash, std::int64_t score,
                 WriteDone done) override {
        real_.setBest(gameId, name, tokenHash, score, std::move(done));
    }
    void listVerifiedOnly(bool on) override { real_.listVerifiedOnly(on); }
    void setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) override {
        real_.setVerified(gameId, name, score, std::move(done));
    }

private:
    // Not owned: the real store has to outlive this wrapper.
    GatewayStore& real_;
};

}  // namespace

TEST(GatewayAllowanceTest, CreationsThatFailSpendNoNewAccount) {
    ASSERT_TRUE(Credentials::init());
    testsupport::TempDir dir;
    std::string error;
    auto real = SqliteStore::open(dir.file("g.sqlite"), error);
    ASSERT_TRUE(real) << error;
    OutageStore store(*real);
    GatewayLimits limits;
    limits.accountsPerHour = 2;
    Gateway gateway(store, limits, fixedClock());
    // Each request has its own Replies and is waited for, so requests run strictly one after
    // another and their order decides who gets the allowance.
    auto ask = [&](const std::string& target) {
        Replies r;
        gateway.handle(target, "10.0.0.1", r.collector());
        r.waitFor(1);
        return r.all[0].status;
    };
    const std::string random = "/api/gateway.php?api=SUser.getrandom";
    const std::string named = "/api/gateway.php?api=SUser.synch&user_random=&username=ned&password=pw&gameID=NuboNewNormal";
    // Three failures against an allowance of two: if a failed creation kept its place, the third
    // would get 429 instead of 503.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(random), 503) << i;
    EXPECT_EQ(ask(named), 503);
    store.down = false;
    EXPECT_EQ(ask(random), 200);
    EXPECT_EQ(ask(named), 200);
    EXPECT_EQ(ask(random), 429);  // the two of the hour, both made once the disk was back
}

TEST(GatewayAllowanceTest, LoginsRefusedAsBusySpendNoNewAccount) {
    ASSERT_TRUE(Credentials::init());
    testsupport::TempDir dir;
    std::string error;
    auto store = SqliteStore::open(dir.file("g.sqlite"), error);
    ASSERT_TRUE(store) << error;
    GatewayLimits limits;
    // Equal to the number of logins sent, so the allowance itself can refuse none of them and a
    // 503 has to come from the hashing queue.
    limits.accountsPerHour = 3;
    limits.hashThreads = 1;
    limits.hashQueue = 1;  // one login hashing, one waiting: a third at once is "busy"
    int made = 0, busy = 0;
    {
        Gateway gateway(*store, limits, fixedClock());
        Replies replies;
        // Sent without waiting in between, so that the logins pile up on the single hashing
        // thread.
        for (int i = 0; i < 3; ++i)
            gateway.handle("/api/gateway.php?api=SUser.synch&user_random=&username=new" + std::to_string(i) +
                               "&password=pw&gameID=NuboNewNormal",
                           "10.0.0.1", replies.collector());
        replies.waitFor(3);
        for (const GatewayReply& r : replies.all) {
            made += r.status == 200 && replyStatus(r) == 1;
            busy += r.status == 503;
        }
        ASSERT_GE(busy, 1) << "no login was refused as busy: the test shows nothing";
        // What is left of the allowance: every refused login gave its place back.
        Replies more;
        // At most three places can be left, so four requests are sure to reach the limit. With one
        // login busy, two accounts are made above and one here, then three answers are 429.
        for (int i = 0; i < 4; ++i) gateway.handle("/api/gateway.php?api=SUser.getrandom", "10.0.0.1", more.collector());
        more.waitFor(4);
        int limited = 0;
        for (const GatewayReply& r : more.all) {
            made += r.status == 200;
            limited += r.status == 429;
        }
        EXPECT_GE(limited, 1);
    }
    // Holds however many logins were busy: one busy gives 2 + 1, two busy give 1 + 2. A busy login
    // that kept its place would bring the total below three.
    EXPECT_EQ(made, 3) << busy << " busy";
}

TEST(GatewayAllowanceTest, AMigratedTokenIsOneTheStoreHolds) {
    ASSERT_TRUE(Credentials::init());
    testsupport::TempDir dir;
    const std::string path = dir.file("old.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version VALUES(1);"
            "CREATE TABLE accounts(name TEXT PRIMARY KEY, password_hash TEXT NOT NULL,"
            " token_hash TEXT NOT NULL, created_at INTEGER NOT NULL);"
            "CREATE TABLE scores(game_id TEXT NOT NULL, name TEXT NOT NULL REFERENCES accounts(name),"
            " score INTEGER NOT NULL, reached INTEGER NOT NULL, PRIMARY KEY(game_id, name));"
            "INSERT INTO accounts VALUES('OldOtter1234', '', '" +
            Credentials::tokenHash("the old token") + "', 5);"
            "INSERT INTO scores VALUES('NuboNewNormal', 'OldOtter1234', 40, 1);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the store opens the same path, so that SqliteStore finds a finished file
        // with no other connection on it.
        sqlite3_close(db);
    }
    std::string error;
    auto store = SqliteStore::open(path, error);
    ASSERT_TRUE(store) << error;
    bool held = false;
    // The return value tells whether the look-up worked; the answer itself comes back in held.
    ASSERT_TRUE(store->hasToken("OldOtter1234", Credentials::tokenHash("the old token"), held));
    EXPECT_TRUE(held);
    // held is still true from the look-up before, so the false below shows that a miss is written
    // too.
    ASSERT_TRUE(store->hasToken("OldOtter1234", Credentials::tokenHash("another token"), held));
    EXPECT_FALSE(held);
    // The token is a valid one, but of another account: a token counts only together with its
    // name. An unknown name is an ordinary "no", not a failed look-up.
    ASSERT_TRUE(store->hasToken("NobodyByThisName", Credentials::tokenHash("the old token"), held));
    EXPECT_FALSE(held);
}
