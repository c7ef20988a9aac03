// A gateway killed in the middle of a burst of pushes loses none that got a reply; several
// processes on one PostgreSQL database serve the same lists.
#include "GatewayFixture.h"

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
    PushLoad load(*g, "NuboNewNormal", names);
    // Kill once a good number of pushes were answered, while the others are still in flight.
    ASSERT_GE(load.waitForAcks(400), 400) << readFile(logFile());
    EXPECT_EQ(g->stop(SIGKILL), 128 + SIGKILL);
    load.stop();
    const auto answered = load.answered();  // the best score each pusher saw acknowledged

    if (GetParam() == Backend::sqlite) {
        EXPECT_EQ(sqliteIntegrity(db().substr(7)), "ok");
    }
    auto again = start();
    std::map<std::string, long long> stored;
    for (const auto& [name, score] : list(*again, "NuboNewNormal")) stored[name] = score;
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
    // The other process reads the list marks every 200 ms: the list follows within a second.
    EXPECT_TRUE(withinASecond([&] { return list(*b, "NuboNewEndless") == Rows{{random.name, 321}}; }));
    Account hank;
    EXPECT_EQ(sync(*b, random, "hank", "pw", "NuboNewEndless", &hank), 1);
    EXPECT_EQ(list(*b, "NuboNewEndless"), (Rows{{"hank", 321}}));  // at once in the process that wrote it
    EXPECT_TRUE(withinASecond([&] { return list(*a, "NuboNewEndless") == Rows{{"hank", 321}}; }));
    EXPECT_EQ(sync(*a, {}, "hank", "nope", "NuboNewNormal"), 0);  // the account made through b
    EXPECT_EQ(push(*a, "NuboNewEndless", hank, 400), 1);          // a token handed out by b holds on a
}

TEST_P(GatewayTwoProcessTest, ADatabaseOfTheEarlierMarksWorksAndAGatewayStillOnThemIsHeard) {
    using Rows = std::vector<std::pair<std::string, long long>>;
    Account early;
    {
        auto g = start();
        early = newAccount(*g);
        ASSERT_EQ(push(*g, "NuboNewEndless", early, 10), 1);
        ASSERT_EQ(g->stop(SIGTERM), 0);
    }
    // Back to the earlier schema: one shared mark row per list, raised by every change.
    ASSERT_TRUE(pgExec(db(), "DROP TABLE list_marks; UPDATE schema_version SET version = 2;"
                             "INSERT INTO score_marks VALUES('NuboNewEndless', 41);"));
    auto g = start();
    ASSERT_TRUE(g->ok()) << readFile(logFile());
    EXPECT_EQ(list(*g, "NuboNewEndless"), (Rows{{early.name, 10}}));
    EXPECT_EQ(push(*g, "NuboNewEndless", early, 20), 1);
    EXPECT_EQ(list(*g, "NuboNewEndless"), (Rows{{early.name, 20}}));
    // A gateway of the earlier schema still running beside it during an upgrade raises the shared row.
    ASSERT_TRUE(pgExec(db(), "UPDATE scores SET score = 30 WHERE name = '" + early.name + "';"
                             "UPDATE score_marks SET mark = mark + 1 WHERE game_id = 'NuboNewEndless';"));
    EXPECT_TRUE(withinASecond([&] { return list(*g, "NuboNewEndless") == Rows{{early.name, 30}}; }));
    EXPECT_EQ(pgValue(db(), "SELECT MAX(version) FROM schema_version"), "4");
}

TEST_P(GatewayTwoProcessTest, TheMarksOfEndedConnectionsAreFoldedAtStartKeepingTheirSum) {
    const std::string sum = "SELECT SUM(mark) FROM list_marks WHERE game_id = 'NuboNewNormal'";
    {
        auto g = start({"--db-connections", "3"});
        std::vector<Account> players;
        for (int i = 0; i < 6; ++i) players.push_back(newAccount(*g));
        for (int i = 0; i < 6; ++i) ASSERT_EQ(push(*g, "NuboNewNormal", players[static_cast<std::size_t>(i)], 100 + i), 1);
        ASSERT_EQ(g->stop(SIGTERM), 0);
    }
    EXPECT_EQ(pgValue(db(), sum), "6");
    auto g = start();
    ASSERT_TRUE(g->ok()) << readFile(logFile());
    EXPECT_EQ(pgValue(db(), sum), "6");
    EXPECT_EQ(pgValue(db(), "SELECT COUNT(*) FROM list_marks WHERE game_id = 'NuboNewNormal'"), "1");
    EXPECT_EQ(pgValue(db(), "SELECT writer FROM list_marks WHERE game_id = 'NuboNewNormal'"), "0");
}

// Two processes share a database only on PostgreSQL; one SQLite file has one writing gateway.
INSTANTIATE_TEST_SUITE_P(Stores, GatewayTwoProcessTest, ::testing::Values(Backend::postgresql), backendName);

}  // namespace gatewaytest
