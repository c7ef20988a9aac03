// The replay outbox against a real HTTP server on 127.0.0.1 standing in for the gateway: what a send
// carries, what each kind of reply does to the waiting file, the retry's back-off over stepped frames,
// and the next start.
#include "online/ReplaySender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "online/OnlineFixture.h"
#include "support/LogCapture.h"

namespace {

using nubo::ReplaySender;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testsupport::TestHttpServer;

// The reply that counts as acceptance. The status in the body matters as well as the HTTP code: a
// 200 with status 0 leaves the file waiting.
constexpr const char* kTaken = R"({"status":1,"pending":1})";

class ReplaySenderTest : public testsupport::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        gateway.answer("SUser.getrandom", R"({"status": 1, "user_name": "guest 7", "user_token": "s3cret-token"})");
        gateway.answer("SReplay.set", kTaken);
    }

    // Every sender made here works on the same folder, so a second one finds the files the first
    // left, as after a restart.
    engine::RefPtr<ReplaySender> newSender() { return engine::makeRef<ReplaySender>(http, account, dir.path()); }

    // The replay posts that reached the stand-in, in arrival order.
    std::vector<TestHttpServer::Request> posts() const {
        // Built anew on each call, so a count taken before a step can be compared with one taken
        // after it.
        std::vector<TestHttpServer::Request> found;
        for (const auto& r : gateway.server.requests()) {
            if (r.query.find("api=SReplay.set") != std::string::npos) found.push_back(r);
        }
        return found;
    }

    // Runs frames until the sender's post (or what it waits for) is answered.
    void settleSends() { settle(); }

    // Declared before the sender, because newSender() passes it on while the fixture is being
    // built.
    engine::RefPtr<nubo::AccountSystem> account =
        engine::makeRef<nubo::AccountSystem>(http, []() -> DataEncrypt& { return DataEncrypt::share(); });
    engine::RefPtr<ReplaySender> sender = newSender();
    // The length is given because the header holds a zero byte: 8 letters and 3 more bytes make
    // 11, and without it the string would end after 9. With the filler the replay is 5011 bytes,
    // enough to show a body cut at the zero.
    const std::string bytes = std::string("NUBORPLY\x01\0\xff", 11) + std::string(5000, 'r');
};

TEST_F(ReplaySenderTest, AReplayWaitsForTheAccountThenGoesWholeWithTheToken) {
    ASSERT_TRUE(sender->queue("NuboNewEndless", 1, 5230, bytes));
    EXPECT_THAT(sender->waiting(), ElementsAre("NuboNewEndless.1.5230.nrp"));
    // Two rounds, because two exchanges follow one another: the account is asked for first, and
    // the replay can go only once its name and token are known.
    settleSends();
    settleSends();
    ASSERT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // Compared inside EXPECT_TRUE so that a failure prints the size that arrived and not thousands
    // of raw bytes.
    EXPECT_TRUE(sent[0].body == bytes) << sent[0].body.size() << " bytes arrived";
    EXPECT_EQ(sent[0].headers.at("content-type"), "application/octet-stream");
    // The user name contains a space, so it matches only if it was encoded properly in the query.
    auto query = testsupport::GatewayStub::decodeQuery(sent[0].query);
    EXPECT_EQ(query["gameID"], "NuboNewEndless");
    EXPECT_EQ(query["username"], "guest 7");
    EXPECT_EQ(query["user_token"], "s3cret-token");
    EXPECT_EQ(query["score"], "5230");
    EXPECT_TRUE(sender->waiting().empty()) << "a replay the gateway took is not kept";
}

TEST_F(ReplaySenderTest, EachReplyDecidesWhetherTheFileStaysAndWhenItIsSentAgain) {
    // The replies fall into three groups: the file is dropped (accepted, 400, 413), kept without
    // another try in this session (403, 404, a 200 without acceptance), or kept and retried (500,
    // 503).
    const struct {
        const char* what;
        TestHttpServer::Response reply;
        bool kept;
        bool retried;  // tried again after the back-off in this session
    } cases[] = {
        {"taken", {200, kTaken}, false, false},
        {"a mismatch", {400, R"({"status":0})"}, false, false},
        {"too large", {413, ""}, false, false},
        {"another account's token", {403, ""}, true, false},
        {"an older gateway", {404, "no such api"}, true, false},
        {"a 200 that is no acceptance", {200, R"({"status":0})"}, true, false},
        {"busy", {503, ""}, true, true},
        {"failing", {500, ""}, true, true},
    };
    account->getAccount();  // the account first, so that each case's one post is all it sends
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps a file held by one reply from being found by the next
        // case's sender.
        testsupport::TempDir folder;
        auto s = engine::makeRef<ReplaySender>(http, account, folder.path());
        gateway.answer("SReplay.set", c.reply);
        const size_t before = posts().size();
        ASSERT_TRUE(s->queue("NuboDaily-20448", 17, 300, bytes));
        settleSends();
        ASSERT_EQ(posts().size(), before + 1);
        EXPECT_EQ(!s->waiting().empty(), c.kept);
        // Time passes: only a retry sends again.
        gateway.answer("SReplay.set", kTaken);
        // Goes just past the first wait. The gateway would now accept, so a sender that has a
        // retry planned makes a second post and empties its outbox, while the others stay at one.
        advance(ReplaySender::kFirstRetrySeconds + 0.1);
        settleSends();
        EXPECT_EQ(posts().size(), before + (c.retried ? 2 : 1));
        if (c.retried) {
            EXPECT_TRUE(s->waiting().empty());
        }
        // A sender still scheduled would keep running during the following cases' frames and could
        // upset their post counts.
        engine::Director::getInstance().getScheduler().unscheduleAllForTarget(s.get());
    }
}

TEST_F(ReplaySenderTest, NoGatewayMeansLongerAndLongerWaitsAndTheNextStartSendsWhatIsLeft) {
    // Captured from the debug level up, so that the token check at the end covers the most
    // detailed lines too.
    testsupport::LogCapture logs(engine::LogLevel::Debug);
    gateway.answer("SReplay.set", TestHttpServer::Response{503, "busy"});
    ASSERT_TRUE(sender->queue("NuboNewNormal", 12, 560, bytes));
    settleSends();
    settleSends();
    ASSERT_EQ(posts().size(), 1u);
    // The waits double: 5 s, 10 s, 20 s ... never sooner.
    for (float wait : {5.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(wait);
        const size_t before = posts().size();
        // Stops 0.2 s before the wait ends, where nothing may be under way, then goes 0.1 s past
        // it. For the first wait that means 4.8 s and 5.1 s.
        advance(wait - 0.2);
        EXPECT_EQ(http.pendingCount(), 0u) << "sent before its wait was over";
        advance(0.3);
        settleSends();
        EXPECT_EQ(posts().size(), before + 1);
    }
    // The first failure set a wait of 5 s and the three failed retries doubled it to 10, 20 and
    // 40.
    EXPECT_EQ(sender->retryWait(), 40.0f);
    EXPECT_THAT(sender->waiting(), ElementsAre("NuboNewNormal.12.560.nrp"));

    // The game quits; the next start's sender finds the file and sends it once the gateway is back.
    engine::Director::getInstance().getScheduler().unscheduleAllForTarget(sender.get());
    gateway.answer("SReplay.set", kTaken);
    auto next = newSender();
    next->sendWaiting();
    settleSends();
    // One first attempt, three retries and the new sender's post make five.
    ASSERT_EQ(posts().size(), 5u);
    EXPECT_TRUE(posts().back().body == bytes);
    EXPECT_TRUE(next->waiting().empty());
    EXPECT_THAT(logs.joined(), Not(HasSubstr("s3cret-token")));
}

TEST_F(ReplaySenderTest, OfflineTheReplayStaysAndNothingWaitsOnIt) {
    nubo::GameSettings::setGatewayBase("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()));
    ASSERT_TRUE(sender->queue("NuboNewEndless", 1, 90, bytes));
    settleSends();
    EXPECT_EQ(http.pendingCount(), 0u);
    EXPECT_THAT(sender->waiting(), ElementsAre("NuboNewEndless.1.90.nrp"));
    // One failure leaves the wait at its starting value; doubling begins with the next one.
    EXPECT_EQ(sender->retryWait(), ReplaySender::kFirstRetrySeconds) << "a retry is on its way";
    EXPECT_TRUE(posts().empty());
}

TEST_F(ReplaySenderTest, ANewerRunOfTheSameListAndLevelReplacesTheWaitingOne) {
    gateway.answer("SReplay.set", TestHttpServer::Response{403, ""});  // held: nothing leaves the outbox
    ASSERT_TRUE(sender->queue("NuboNewNormal", 3, 100, bytes));
    settleSends();
    settleSends();
    ASSERT_TRUE(sender->queue("NuboNewNormal", 4, 200, bytes));
    settleSends();
    // The list and level identify a waiting run, not its score. The level 3 file with 100 gives
    // way to the one with 150, though the new score could as well be lower, and level 4 is
    // untouched.
    ASSERT_TRUE(sender->queue("NuboNewNormal", 3, 150, "newer"));
    settleSends();
    EXPECT_THAT(sender->waiting(), ElementsAre("NuboNewNormal.3.150.nrp", "NuboNewNormal.4.200.nrp"));
    // Each was sent once: a held file is not tried again before the next start, but its newer run is.
    ASSERT_EQ(posts().size(), 3u);
    EXPECT_EQ(posts().back().body, "newer");
}

TEST_F(ReplaySenderTest, OnlyRunsTheGatewayCanTakeAreKept) {
    // The cap is inclusive: one byte more is refused, and exactly kMaxBytes is accepted just
    // below.
    const std::string big(ReplaySender::kMaxBytes + 1, 'x');
    EXPECT_FALSE(sender->queue("NuboNewEndless", 1, 10, big));
    EXPECT_TRUE(sender->queue("NuboNewEndless", 1, 10, std::string(ReplaySender::kMaxBytes, 'x')));
    // An unknown list, a daily list without a day, a day with a leading zero, a path, and a name
    // with a dot, which would disturb the dot-separated file name.
    for (const char* list : {"NuboOther", "NuboDaily-", "NuboDaily-0123", "../NuboNewEndless", "NuboNewEndless.9"}) {
        EXPECT_FALSE(sender->queue(list, 1, 10, bytes)) << list;
    }
    EXPECT_FALSE(sender->queue("NuboNewEndless", -1, 10, bytes));
    EXPECT_FALSE(sender->queue("NuboNewEndless", 1, -10, bytes));
    EXPECT_EQ(sender->waiting().size(), 1u);
}

TEST_F(ReplaySenderTest, FilesOfOtherNamesAreNeitherSentNorRemoved) {
    gateway.answer("SReplay.set", TestHttpServer::Response{400, ""});  // refused: its file goes
    const std::string outbox = dir.path() + "/replays/outbox";
    ASSERT_TRUE(engine::FileUtils::createDirectories(outbox));
    // Each name misses the pattern in one way: no fields at all, a score that is not a number, an
    // unknown list, and an extra ending. The last differs from the queued file's name only by
    // ".old", so matching by prefix would catch it.
    for (const char* name : {"notes.txt", "NuboNewEndless.1.x.nrp", "NuboOther.1.5.nrp", "NuboNewEndless.1.5.nrp.old"}) {
        std::ofstream(outbox + "/" + name) << "mine";
    }
    ASSERT_TRUE(sender->queue("NuboNewEndless", 1, 5, bytes));
    settleSends();
    settleSends();
    EXPECT_EQ(posts().size(), 1u);
    EXPECT_TRUE(sender->waiting().empty());
    for (const char* name : {"notes.txt", "NuboNewEndless.1.x.nrp", "NuboOther.1.5.nrp", "NuboNewEndless.1.5.nrp.old"}) {
        EXPECT_TRUE(std::ifstream(outbox + "/" + name).good()) << name;
    }
}

TEST(ReplaySenderNameTest, NamesCarryTheListLevelAndScore) {
    // A score of nine digits is the longest accepted here. Ten nines are refused, as 9999999999
    // does not fit in a 32-bit int.
    const struct {
        const char* name;
        bool ok;
        const char* gameId;
        int level, score;
    } cases[] = {
        {"NuboNewNormal.12.560.nrp", true, "NuboNewNormal", 12, 560},
        {"NuboDaily-20448.17.0.nrp", true, "NuboDaily-20448", 17, 0},
        {"NuboNewEndless.1.999999999.nrp", true, "NuboNewEndless", 1, 999999999},
        {"NuboNewEndless.1.9999999999.nrp", false, "", 0, 0},
        {"NuboNewEndless.1.-5.nrp", false, "", 0, 0},
        {"NuboNewEndless..5.nrp", false, "", 0, 0},
        {"NuboNewEndless.1.5", false, "", 0, 0},
        {".1.5.nrp", false, "", 0, 0},
        {"x/NuboNewEndless.1.5.nrp", false, "", 0, 0},
        {".nrp", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        auto entry = ReplaySender::parseName(c.name);
        // Stops the test on a mismatch, so an entry is never read when there is none.
        ASSERT_EQ(entry.has_value(), c.ok) << c.name;
        if (!entry) continue;
        EXPECT_EQ(entry->gameId, c.gameId);
        EXPECT_EQ(entry->level, c.level);
        EXPECT_EQ(entry->score, c.score);
        // Writing the parsed fields back must give the same name, so the two functions have to
        // change together.
        EXPECT_EQ(ReplaySender::fileName(*entry), c.name);
    }
}

}  // namespace
