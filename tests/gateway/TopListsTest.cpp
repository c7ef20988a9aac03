// The lists held in memory over a real SQLite file: raised in place by this process's new bests, they
// stay what the store itself lists, also when a best lands while a list is being read again.
#include "gateway/Credentials.h"
#include "gateway/ListRanks.h"
#include "gateway/SqliteStore.h"
#include "gateway/TopLists.h"
#include "RenderedRows.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <new>
#include <random>

namespace nubo::gateway {

// Found beside ScoreRow by the comparisons and by gtest's messages.
bool operator==(const ScoreRow& a, const ScoreRow& b) { return a.name == b.name && a.score == b.score; }
void PrintTo(const ScoreRow& r, std::ostream* os) { *os << r.name << ":" << r.score; }

}  // namespace nubo::gateway

namespace {

using namespace nubo::gateway;

const std::string game = "NuboNewNormal";

WriteOutcome waitFor(const std::function<void(WriteDone)>& write) {
    std::promise<WriteOutcome> outcome;
    write([&](WriteOutcome o) { outcome.set_value(o); });
    return outcome.get_future().get();
}

// The real store, and a hook run after each list read, before its rows are handed back: a write
// landing between the read and the rows' arrival.
class HookedStore final : public GatewayStore {
public:
    explicit HookedStore(GatewayStore& real) : real_(real) {}
    std::function<void()> afterRead;

    bool ping() override { return real_.ping(); }
    bool findAccount(const std::string& name, std::optional<AccountRecord>& out) override {
        return real_.findAccount(name, out);
    }
    bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) override {
        return real_.hasToken(name, tokenHash, out);
    }
    bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                   std::vector<ScoreRow>& out) override {
        bool ok = real_.topScores(gameId, offset, limit, out);
        if (afterRead) std::exchange(afterRead, nullptr)();
        return ok;
    }
    bool changeMark(const std::string& gameId, std::uint64_t& out) override { return real_.changeMark(gameId, out); }
    bool markBesideOwnBests(const std::string& gameId, std::uint64_t& out) override {
        return real_.markBesideOwnBests(gameId, out);
    }
    void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                       std::int64_t now, WriteDone done) override {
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
    GatewayStore& real_;
};

class TopListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store_ = SqliteStore::open(dir_.file("lists.sqlite"), error);
        ASSERT_TRUE(store_) << error;
    }

    // All sent at once, so that the writer commits them in a few rounds.
    void makePlayers(int n) {
        std::vector<std::promise<WriteOutcome>> made(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            store_->createAccount("Player" + std::to_string(i), "", token(i), 1,
                                  [&made, i](WriteOutcome o) { made[static_cast<std::size_t>(i)].set_value(o); });
        for (auto& m : made) ASSERT_EQ(m.get_future().get(), WriteOutcome::stored);
    }
    static std::string token(int i) { return Credentials::tokenHash("token" + std::to_string(i)); }

    // A push as the gateway makes it: stored in the store, then raised in the held lists.
    void push(TopLists& lists, int player, std::int64_t score) {
        std::string name = "Player" + std::to_string(player);
        WriteOutcome o = waitFor([&](WriteDone d) { store_->setBest(game, name, token(player), score, std::move(d)); });
        if (o == WriteOutcome::stored) lists.raise(game, name, score);
    }

    std::vector<ScoreRow> stored(std::size_t limit) {
        std::vector<ScoreRow> rows;
        EXPECT_TRUE(store_->topScores(game, 0, limit, rows));
        return rows;
    }

    testsupport::TempDir dir_;
    std::unique_ptr<SqliteStore> store_;
};

TEST_F(TopListsTest, RaisedBestsKeepTheHeldRowsWhatTheStoreLists) {
    // More players than the cache holds, so rows fall off its end and climb into it; scores in a small
    // range, so ties (ordered by who reached the score first) are common.
    constexpr int players = 1100;
    makePlayers(players);
    TopLists lists(*store_);
    std::mt19937 random(7);
    std::vector<std::promise<WriteOutcome>> first(players);
    for (int i = 0; i < players; ++i)
        store_->setBest(game, "Player" + std::to_string(i), token(i), static_cast<std::int64_t>(random() % 50),
                        [&first, i](WriteOutcome o) { first[static_cast<std::size_t>(i)].set_value(o); });
    for (auto& f : first) ASSERT_EQ(f.get_future().get(), WriteOutcome::stored);
    std::vector<ScoreRow> held;
    ASSERT_TRUE(lists.rows(game, TopLists::cachedRows, held));
    const std::uint64_t loads = lists.renewals();
    for (int step = 0; step < 400; ++step) {
        int player = static_cast<int>(random() % players);
        push(lists, player, static_cast<std::int64_t>(random() % 60));  // some lower than the best: kept
        ASSERT_TRUE(lists.tryRows(game, TopLists::cachedRows, held)) << "a push of this process needs no reload";
        ASSERT_EQ(held, stored(TopLists::cachedRows)) << "after step " << step;
    }
    EXPECT_EQ(lists.renewals(), loads);
    TopLists::Body page;
    ASSERT_TRUE(lists.tryRender(game, 100, 100, page));
    EXPECT_EQ(*page, testsupport::renderedRows(stored(200), 100, 200));
}

TEST_F(TopListsTest, AShortListIsHeldWholeAndRaisedInPlace) {
    makePlayers(4);
    TopLists lists(*store_);
    TopLists::Body body;
    EXPECT_FALSE(lists.tryRender(game, 0, 10, body)) << "never read: the store is asked first";
    ASSERT_EQ(lists.render(game, 0, 10, body), TopLists::Read::answered);
    EXPECT_EQ(*body, "[]");
    push(lists, 0, 5);
    push(lists, 1, 5);  // a tie: after the one who reached it first
    push(lists, 2, 9);
    push(lists, 0, 3);  // lower than its best: nothing changes
    push(lists, 1, 7);
    std::vector<ScoreRow> held;
    ASSERT_TRUE(lists.tryRows(game, 10, held));
    EXPECT_EQ(held, (std::vector<ScoreRow>{{"Player2", 9}, {"Player1", 7}, {"Player0", 5}}));
    EXPECT_EQ(held, stored(10));
    ASSERT_TRUE(lists.tryRender(game, 5000, 10, body)) << "past the end of a list held whole";
    EXPECT_EQ(*body, "[]");
}

TEST_F(TopListsTest, ABestLandingWhileTheListIsReadAgainIsKept) {
    makePlayers(3);
    HookedStore hooked(*store_);
    TopLists lists(hooked);
    push(lists, 0, 10);
    // The rows are read, then a best of this process is committed and raised before they arrive.
    hooked.afterRead = [&] { push(lists, 1, 20); };
    std::vector<ScoreRow> rows;
    ASSERT_TRUE(lists.rows(game, 10, rows));
    EXPECT_EQ(rows, (std::vector<ScoreRow>{{"Player1", 20}, {"Player0", 10}}));
    EXPECT_EQ(rows, stored(10));
}

TEST_F(TopListsTest, RunningOutOfMemoryWhileAListIsReadAnswersEveryReadWaitingForIt) {
    makePlayers(2);
    HookedStore hooked(*store_);
    ListRanks ranks(hooked);
    TopLists lists(hooked);
    struct Answer {
        bool ok;
        std::string body;
    };
    std::vector<Answer> answers;
    auto page = [&] { ranks.page(game, 0, 10, [&](bool ok, std::string body) { answers.push_back({ok, body}); }); };
    auto outOfMemory = [] { throw std::bad_alloc(); };
    push(lists, 0, 10);

    // Nothing held yet: the page fails, and one asked while that read ran is answered by the next.
    hooked.afterRead = [&] {
        page();
        outOfMemory();
    };
    page();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_TRUE(answers[1].ok);
    const std::string before = testsupport::renderedRows(stored(10), 0, 10);
    EXPECT_EQ(answers[1].body, before);

    // Held, then the list changes: a read that runs out of memory answers with the rows held before.
    push(lists, 1, 20);
    hooked.afterRead = outOfMemory;
    page();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[2].ok);
    EXPECT_EQ(answers[2].body, before);
    page();
    EXPECT_EQ(answers.at(3).body, testsupport::renderedRows(stored(10), 0, 10));

    // The top lists likewise: a failed read, and the next one is not left waiting for it.
    TopLists fresh(hooked);
    TopLists::Body body;
    hooked.afterRead = outOfMemory;
    EXPECT_EQ(fresh.render(game, 0, 10, body), TopLists::Read::failed);
    ASSERT_EQ(fresh.render(game, 0, 10, body), TopLists::Read::answered);
    EXPECT_EQ(*body, testsupport::renderedRows(stored(10), 0, 10));
}

}  // namespace
