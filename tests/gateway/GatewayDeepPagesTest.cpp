// Pages past the first thousand rows of a long list: right rows in rank order, bounded by the list's
// length, and no database read per page.
#include "GatewayFixture.h"

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace gatewaytest {

namespace {

const std::string normal = "NuboNewNormal";
constexpr int seeded = 2500;  // well past the thousand rows the top lists keep

// Deep1 .. Deep2500 with scores 100000 - i, so row r (from 0) is Deep(r + 1): written straight into
// the database, as a long-lived list would be.
std::string seedSql() {
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(seeded) + ") ";
    return n + "INSERT INTO accounts(name, password_hash, token_hash, created_at) SELECT 'Deep' || i, '', '', 0 FROM n;" +
           n + "INSERT INTO scores(game_id, name, score, reached) SELECT '" + normal + "', 'Deep' || i, 100000 - i, i FROM n;";
}

// The toplist renewals counter of the metrics page: every list read from the database.
long long renewals(const GatewayProcess& g) {
    const std::string key = "\nnubo_gateway_toplist_renewals_total ";
    std::string page = "\n" + g.get("/metrics").body;
    std::size_t at = page.find(key);
    return at == std::string::npos ? -1 : std::stoll(page.substr(at + key.size()));
}

}  // namespace

using GatewayDeepPagesTest = GatewayFixture;

TEST_P(GatewayDeepPagesTest, AnyPageIsTheRightSliceAndPastTheEndIsEmpty) {
    {
        auto made = start();  // makes the schema
        ASSERT_EQ(made->stop(SIGTERM), 0);
    }
    // Seeded before the gateway starts: rows another process writes while it runs are noticed by its
    // poll a moment later, and the reload that brings could land among the reads counted below.
    ASSERT_TRUE(execute(seedSql()));
    auto g = start();
    struct Case {
        int limit, page;
        int first, count;  // the rows wanted: first (from 0) and how many
    };
    const Case cases[] = {
        {100, 1, 0, 100},        {100, 10, 900, 100},  {100, 11, 1000, 100}, {30, 34, 990, 30},  // across the cache's end
        {100, 25, 2400, 100},    {7, 358, 2499, 1},    {1, 2500, 2499, 1},   {1, 2501, 0, 0},
        {100, 26, 0, 0},         {100, 1000000, 0, 0},
    };
    auto check = [&](const Case& c, int shift) {
        auto rows = list(*g, normal, c.limit, c.page);
        ASSERT_EQ(static_cast<int>(rows.size()), c.count) << "limit " << c.limit << " page " << c.page;
        for (int k = 0; k < c.count; ++k) {
            const int player = c.first + k + 1 - shift;
            EXPECT_EQ(rows[k].first, "Deep" + std::to_string(player)) << "page " << c.page << " row " << k;
            EXPECT_EQ(rows[k].second, 100000 - player);
        }
    };
    for (const Case& c : cases) check(c, 0);
    // Asked again with no new best: every page from memory, the database not read once more.
    const long long reads = renewals(*g);
    for (const Case& c : cases) check(c, 0);
    EXPECT_EQ(renewals(*g), reads);

    // A new best on top moves every row down one, on the very next page read.
    Account top = newAccount(*g);
    ASSERT_EQ(push(*g, normal, top, 5000000), 1);
    EXPECT_EQ(list(*g, normal, 1, 1).at(0).first, top.name);
    auto page15 = list(*g, normal, 100, 15);
    ASSERT_EQ(page15.size(), 100u);
    EXPECT_EQ(page15[0].first, "Deep1400");
    EXPECT_EQ(list(*g, normal, 1, 2501).at(0).first, "Deep2500");
    EXPECT_TRUE(list(*g, normal, 1, 2502).empty());
}

TEST_P(GatewayDeepPagesTest, DeepPagesReadDuringPushesAreWhole) {
    auto g = start({"--threads", "4"});
    ASSERT_TRUE(execute(seedSql()));
    // Pushes of low scores join the list's end, so its mark keeps moving while the rows read below
    // (1,000 .. 2,499) stay the same ones.
    std::vector<Account> pushers;
    for (int i = 0; i < 4; ++i) pushers.push_back(newAccount(*g));
    PushLoad load(*g, normal, pushers);
    ASSERT_GE(load.waitForAcks(20), 20) << readFile(logFile());
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                const int page = 11 + (t + i) % 15;
                auto rows = list(*g, normal, 100, page);
                bool right = rows.size() == 100;
                for (std::size_t k = 0; right && k < rows.size(); ++k)
                    right = rows[k].first == "Deep" + std::to_string((page - 1) * 100 + static_cast<int>(k) + 1);
                if (!right) ++wrong;
            }
        });
    }
    for (auto& r : readers) r.join();
    load.stop();
    EXPECT_EQ(wrong.load(), 0);
    // The pushed scores are at the end, in order of score.
    auto last = list(*g, normal, 100, 26);
    ASSERT_EQ(last.size(), pushers.size());
    for (std::size_t k = 1; k < last.size(); ++k) EXPECT_GE(last[k - 1].second, last[k].second);
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayDeepPagesTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest
