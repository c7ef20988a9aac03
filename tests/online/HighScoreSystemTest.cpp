// Score pushes and list downloads against a real HTTP server on 127.0.0.1: what is sent, and how every
// kind of reply reaches the listeners.
#include "online/HighScoreSystem.h"

#include <gtest/gtest.h>

#include "online/OnlineFixture.h"
#include "store/UserData.h"

namespace {

using nubo::HighScoreSystem;
using nubo::ScoreData;

// One call to a listener, kept for later checks. The count is stored apart from the rows because a
// failed download reports -1 and brings no rows.
struct Delivery {
    int status;
    int mode;
    int count;
    std::vector<ScoreData> rows;
};

class Recorder : public nubo::HighScoreListener {
public:
    void onReceiveData(int status, int mode, ScoreData** rows, int count) override {
        Delivery d{status, mode, count, {}};
        // Rows are copied by value, so the checks do not depend on how long the caller's pointers
        // live. With a count of -1 the loop does not run and the rows pointer is not read.
        for (int i = 0; i < count; ++i) d.rows.push_back(*rows[i]);
        deliveries.push_back(d);
    }
    std::vector<Delivery> deliveries;
};

class HighScoreSystemTest : public testsupport::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The name holds a space and an "&", so a push that sent it unescaped would arrive with a
        // cut name and an extra parameter.
        gateway.answer("SUser.getrandom", R"({"status": 1, "user_name": "guest 9&1", "user_token": "t"})");
        gateway.answer("SHighScore.set", "ignored");
        scores->addListener(&recorder);
    }

    // Serves one reply to one list request and returns what the recorder heard. Earlier deliveries
    // are dropped first, so exactly one is expected. If none came, the test is marked failed and
    // an empty Delivery is returned, which keeps callers from indexing an empty vector.
    Delivery listWith(const std::string& body, int mode = 1, int status = 200) {
        gateway.answer("SHighScore.get", testsupport::TestHttpServer::Response{status, body});
        recorder.deliveries.clear();
        scores->getHighScore(mode);
        settle();
        EXPECT_EQ(recorder.deliveries.size(), 1u);
        return recorder.deliveries.empty() ? Delivery{} : recorder.deliveries[0];
    }

    // Members are built in the order they are declared, so account must stay above scores, which
    // takes it. The store is passed as a function because this runs before SetUp, and SetUp resets
    // the shared store.
    engine::RefPtr<nubo::AccountSystem> account =
        engine::makeRef<nubo::AccountSystem>(http, [] () -> DataEncrypt& { return DataEncrypt::share(); });
    engine::RefPtr<HighScoreSystem> scores = engine::makeRef<HighScoreSystem>(http, account);
    Recorder recorder;
};

TEST_F(HighScoreSystemTest, PushesBeforeTheAccountGoOutOnceItIsStoredAndTheListAfterThem) {
    // pushHighscore is given only a mode, and the score it sends is the one stored here. Different
    // scores for modes 0 and 1 let the checks below tell the pushes apart.
    UserData::setHighScore(1200, 0);
    UserData::setHighScore(3400, 1);
    gateway.answer("SHighScore.get", "[]");
    scores->pushHighscore(0);
    scores->pushHighscore(1);
    scores->getHighScore(0);
    scores->getHighScore(0);  // asked twice while waiting: read once
    EXPECT_EQ(http.pendingCount(), 1u);  // only the one account request is out
    settle();
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
    auto pushes = gateway.requestsTo("SHighScore.set");
    ASSERT_EQ(pushes.size(), 2u);
    auto lists = gateway.requestsTo("SHighScore.get");
    ASSERT_EQ(lists.size(), 1u);
    // The list was read only after both pushes were answered.
    std::vector<std::string> order = gateway.rawQueries();
    // One account request, two pushes and one list. With the list last, the other three must have
    // come before it.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_NE(order.back().find("api=SHighScore.get"), std::string::npos) << order.back();
    for (auto& push : pushes) {
        EXPECT_EQ(push["username"], "guest 9&1");
        EXPECT_EQ(push["user_token"], "t");
        EXPECT_EQ(push["time"], "1366338649");
        // The six are api, gameID, username, time, score and user_token.
        EXPECT_EQ(push.size(), 6u);  // the name's "&" added no parameter
    }
    // The two pushes may arrive in either order, so each check finds its push by gameID. If the
    // first one is not NuboNewEndless, the second must be, and its score is the 3400 stored for
    // mode 1.
    EXPECT_EQ(pushes[0]["gameID"] == "NuboNewEndless" ? pushes[0]["score"] : pushes[1]["score"], "3400");
    EXPECT_EQ(pushes[0]["gameID"] == "NuboNewNormal" ? pushes[0]["score"] : pushes[1]["score"], "1200");

    scores->pushHighscore(1);
    settle();
    EXPECT_EQ(gateway.requestsTo("SHighScore.set").size(), 3u);  // with an account: at once
    // Drops the delivery of the list read above, so that the emptiness check below speaks only of
    // pushes.
    recorder.deliveries.clear();

    // A different method from pushHighscore: it takes a name and a score but no mode. Mode 1 was
    // pushed last, so the score goes to NuboNewEndless.
    scores->pushHighScore("x", 5);  // the mode last pushed
    settle();
    EXPECT_EQ(gateway.requestsTo("SHighScore.set").back()["gameID"], "NuboNewEndless");
    EXPECT_TRUE(recorder.deliveries.empty());  // pushes are never answered to listeners
}

TEST_F(HighScoreSystemTest, RowsComeInReplyOrder) {
    Delivery d = listWith(R"([{"hs_score": "10", "hs_username": "c"},
                              {"hs_score": "30", "hs_username": "a"},
                              {"hs_score": "20", "hs_username": "b"}])");
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.mode, 1);
    ASSERT_EQ(d.count, 3);
    // The rank is the place in the reply, not the order of scores: "c" with 10 points comes first
    // and gets rank 1, ahead of "a" with 30.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.rows[i].rank, i + 1);
    EXPECT_EQ(d.rows[0].name, "c");
    EXPECT_EQ(d.rows[1].score, 30);
    auto asks = gateway.requestsTo("SHighScore.get");
    EXPECT_EQ(asks.back()["gameID"], "NuboNewEndless");
    EXPECT_EQ(asks.back()["limit"], "100");
    EXPECT_EQ(asks.back()["page"], "1");
}

TEST_F(HighScoreSystemTest, WhatEachReplyDelivers) {
    std::string many = "[";
    for (int i = 0; i < 150; ++i) many += std::string(i ? "," : "") + R"({"hs_score": "1", "hs_username": "p"})";
    many += "]";
    // Scores are expected as strings. A missing or null field takes its default, but a field of
    // the wrong type refuses the whole list: a good row followed by 7 delivers no rows, not one.
    // 99999999999 is refused because it does not fit a 32-bit int, whose largest value is
    // 2147483647.
    const struct {
        std::string body;
        int count;
        int firstScore;
        std::string firstName;
    } cases[] = {
        {"[]", 0, 0, ""},
        {R"([{"hs_username": "nobody"}])", 1, 0, "nobody"},  // no score: 0
        {R"([{"hs_score": "77"}])", 1, 77, ""},              // no name: ""
        {R"([{"hs_score": "12abc", "hs_username": "x"}])", 1, 12, "x"},  // the leading digits
        {R"([{"hs_score": "abc", "hs_username": "x"}])", 1, 0, "x"},
        {R"([{"hs_score": "-5", "hs_username": "x"}])", 1, -5, "x"},
        {R"([{"hs_score": null, "hs_username": "x"}])", 1, 0, "x"},
        {many, HighScoreSystem::kMaxRows, 1, "p"},  // no more than the 100 rows asked for
        // Not a list of scores: delivered as an empty list.
        {"oops", 0, 0, ""},
        {R"({"hs_score": "1"})", 0, 0, ""},
        {R"([{"hs_score": 10, "hs_username": "x"}])", 0, 0, ""},
        {R"([{"hs_score": "10", "hs_username": 3}])", 0, 0, ""},
        {R"([{"hs_score": "10"}, 7])", 0, 0, ""},
        {R"([{"hs_score": "99999999999", "hs_username": "x"}])", 0, 0, ""},
        {R"([{"hs_score": "1", "hs_username": ")" + std::string(300, 'n') + R"("}])", 0, 0, ""},
        {std::string(200, '[') + std::string(200, ']'), 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 60));
        Delivery d = listWith(c.body, 0);
        // The status is 1 even for a body that cannot be read, because the download itself
        // succeeded. Listeners cannot tell such a reply from an empty list.
        EXPECT_EQ(d.status, 1);
        EXPECT_EQ(d.mode, 0);
        // Both counts are asserted, since rows[0] is read below and must exist.
        ASSERT_EQ(d.count, c.count);
        ASSERT_EQ(static_cast<int>(d.rows.size()), c.count);
        if (c.count > 0) {
            EXPECT_EQ(d.rows[0].score, c.firstScore);
            EXPECT_EQ(d.rows[0].name, c.firstName);
        }
    }
}

TEST_F(HighScoreSystemTest, WithoutAnAccountTheListStillLoads) {
    gateway.answer("SUser.getrandom", testsupport::TestHttpServer::Response{503, "{}"});
    // This push waits for an account that the 503 reply never provides, so it is not sent. The
    // list asked for after it must not stay stuck behind it.
    scores->pushHighscore(0);
    Delivery d = listWith("[]", 0);
    EXPECT_EQ(d.status, 1);
    EXPECT_TRUE(gateway.requestsTo("SHighScore.set").empty());
}

TEST_F(HighScoreSystemTest, AFailedDownloadReachesListenersAsMinusOne) {
    Delivery d = listWith("[]", 0, 500);
    EXPECT_EQ(d.status, -1);
    EXPECT_EQ(d.mode, 0);
    // A count of -1 sets a failure apart from an empty list, which comes with status 1 and count
    // 0.
    EXPECT_EQ(d.count, -1);
    EXPECT_EQ(gateway.requestsTo("SHighScore.get").size(), 1u);  // never retried
}

TEST_F(HighScoreSystemTest, ListenersInOrderAndAGoneListenerHearsNothing) {
    Recorder second;
    scores->addListener(&second);
    Recorder never;
    scores->removeListener(&never);  // absent: nothing changes
    // The two are the recorder added in SetUp and second.
    EXPECT_EQ(scores->listenerCount(), 2u);
    gateway.answer("SHighScore.get", "[]");
    scores->getHighScore(1);
    // The request went out while second was still registered, so this holds only if listeners are
    // looked up when the reply arrives, not when the request is made.
    scores->removeListener(&second);  // leaves while its request is out
    settle();
    EXPECT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_TRUE(second.deliveries.empty());
}

}  // namespace

namespace {

TEST_F(HighScoreSystemTest, TheDailyListIsTodaysAndComesBackUnderItsOwnMode) {
    // 1'700'000'000 s is in day 19675.
    gateway.answer("SHighScore.get", "NuboDaily-19675",
                   R"([{"hs_score": "900", "hs_username": "a"}, {"hs_score": "800", "hs_username": "b"}])");
    // The day is the fixed time divided by 86,400 and rounded down: 1,700,000,000 / 86,400 is
    // about 19675.9, so 19675.
    scores->getHighScore(HighScoreSystem::kDailyList);
    settle();
    ASSERT_EQ(recorder.deliveries.size(), 1u);
    EXPECT_EQ(recorder.deliveries[0].mode, HighScoreSystem::kDailyList);
    EXPECT_EQ(recorder.deliveries[0].count, 2);
    EXPECT_EQ(gateway.requestsTo("SHighScore.get").at(0)["gameID"], "NuboDaily-19675");
    engine::TimeSource::setFixed(1'700'006'400);  // the next day, UTC
    // 19676 * 86,400 is exactly 1,700,006,400, so this is the first second of the new day. The
    // name follows the clock at the time of the call and is not kept from the request above.
    EXPECT_EQ(HighScoreSystem::listGameId(HighScoreSystem::kDailyList), "NuboDaily-19676");
}

}  // namespace
