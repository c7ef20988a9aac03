// A gateway killed in the middle of a burst of pushes loses none that got a reply; several
// processes on one PostgreSQL database serve the same lists.
#include "GatewayFixture.h"

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

namespace gatewaytest {

using GatewayDurabilityTest = GatewayFixture;

TEST_P(GatewayDurabilityTest, EveryAnsweredPushSurvivesKillNine) {
    constexpr int pushers = 8;
    std::vector<Account> names;
    {
        auto g = start();
        for (int i = 0; i < pushers; ++i) names.push_back(newAccount(*g));
        ASSERT_EQ(g->stop(SIGTERM), 0);
    }
    auto g = start({"--threads", "8"});
    std::mutex m;
    std::map<std::string, long long> answered;  // the best score each pusher saw acknowledged
    std::atomic<int> acks{0};
    std::atomic<bool> killed{false};
    std::atomic<int> running{pushers};
    std::vector<std::thread> threads;
    for (int t = 0; t < pushers; ++t) {
        threads.emplace_back([&, t] {
            for (long long score = 1; !killed; ++score) {
                if (push(*g, "NuboNewNormal", names[t], score) != 1) break;
                std::lock_guard lock(m);
                answered[names[t].name] = score;
                ++acks;
            }
            --running;
        });
    }
    // Kill once a good number of pushes were answered, while the others are still in flight.
    while (acks < 400 && running > 0) std::this_thread::yield();
    ASSERT_GE(acks, 400) << readFile(logFile());
    EXPECT_EQ(g->stop(SIGKILL), 128 + SIGKILL);
    killed = true;
    for (auto& t : threads) t.join();

    if (GetParam() == Backend::sqlite) {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(db().substr(7).c_str(), &file), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(file, "PRAGMA integrity_check", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
        sqlite3_finalize(s);
        sqlite3_close(file);
    }
    auto again = start();
    std::map<std::string, long long> stored;
    for (const auto& [name, score] : list(*again, "NuboNewNormal")) stored[name] = score;
    std::lock_guard lock(m);
    for (const auto& [name, score] : answered) EXPECT_GE(stored[name], score) << name;
    EXPECT_EQ(push(*again, "NuboNewNormal", names[0], 1000000000), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayDurabilityTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

class GatewayTwoProcessTest : public GatewayFixture {};

TEST_P(GatewayTwoProcessTest, AScorePushedThroughOneIsListedByTheOther) {
    auto a = start();
    auto b = start();
    ASSERT_TRUE(a->ok() && b->ok());
    ASSERT_NE(a->port(), b->port());
    Account random = newAccount(*a);
    EXPECT_TRUE(list(*b, "NuboNewEndless").empty());  // b now holds the empty list in memory
    EXPECT_EQ(push(*a, "NuboNewEndless", random, 321), 1);
    using Rows = std::vector<std::pair<std::string, long long>>;
    EXPECT_EQ(list(*b, "NuboNewEndless"), (Rows{{random.name, 321}}));
    Account hank;
    EXPECT_EQ(sync(*b, random, "hank", "pw", "NuboNewEndless", &hank), 1);
    EXPECT_EQ(list(*a, "NuboNewEndless"), (Rows{{"hank", 321}}));
    EXPECT_EQ(sync(*a, {}, "hank", "nope", "NuboNewNormal"), 0);  // the account made through b
    EXPECT_EQ(push(*a, "NuboNewEndless", hank, 400), 1);          // a token handed out by b holds on a
}

// Two processes share a database only on PostgreSQL; one SQLite file has one writing gateway.
INSTANTIATE_TEST_SUITE_P(Stores, GatewayTwoProcessTest, ::testing::Values(Backend::postgresql), backendName);

}  // namespace gatewaytest
