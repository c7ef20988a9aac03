// The daily gift against a real HTTP server on 127.0.0.1: when a gift is due, what a reply must look
// like, what is stored, and the notification the dialog posts.
#include "shell/ui/DailyReward.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "host/GameSettings.h"
#include "store/DataEncrypt.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace {

using nubo::DailyReward;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

// Each test has its own folder, store, client and server. The server answers with whatever reply
// holds at that moment, so a test calls answer() before it starts a check; checkWith() does both
// and waits for the outcome.
class DailyRewardTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto& files = engine::FileUtils::getInstance();
        files.reset();
        files.setResourceRoot(testsupport::resourcesDir());
        files.setSearchPaths({"iphone-hd", "Sound"});
        files.setWritablePath(dir.path());
        // The gift time is also kept in the player record (the last gift is the later of the two), so
        // every test starts from a record read from its own empty folder, not an earlier test's.
        DataEncrypt::resetInstance();
        // A fixed device clock keeps results independent of the day the tests run, and lets a
        // stored server time be told from device time when the two differ.
        engine::TimeSource::setFixed(1'700'000'000);
        ASSERT_TRUE(nubo::GameSettings::setGatewayBase(server.url("")));
        // Runs on a server thread, while answer() writes from the test thread. The returned copy
        // is made before the lock is released.
        server.on("/api/gateway.php", [this](const TestHttpServer::Request&) {
            std::lock_guard<std::mutex> lock(replyMutex);
            return reply;
        });
        runNewScene();
    }

    void TearDown() override {
        // The client goes first, then the server, whose stop() joins its threads. After that no
        // handler can touch reply or replyMutex, which are declared after the server and so are
        // destroyed before it.
        http.shutdown();
        server.stop();
        nubo::GameSettings::setGatewayBase("");
        EngineFixture::TearDown();
        DataEncrypt::resetInstance();
        engine::FileUtils::getInstance().reset();
    }

    void answer(int status, std::string body) {
        std::lock_guard<std::mutex> lock(replyMutex);
        reply = TestHttpServer::Response{status, std::move(body)};
    }

    // Steps frames until the reply has been evaluated (a bounded wait on the server's thread).
    void waitForReply(DailyReward& reward) {
        // The limit is there to end a hung test, not to pace it: the loop leaves as soon as the
        // state changes. Frames have to be stepped because the reply is evaluated in them, and the
        // short sleep gives the server's thread time to run.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (reward.getState() == DailyReward::State::Waiting && std::chrono::steady_clock::now() < deadline) {
            step();
            std::this_thread::sleep_for(1ms);
        }
        // A fatal assertion needs a void function and returns from this helper alone, so the
        // calling test carries on, already marked as failed.
        ASSERT_NE(reward.getState(), DailyReward::State::Waiting);
    }

    engine::RefPtr<DailyReward> checkWith(int lastGift, std::string body, int status = 200) {
        // Zero means that no time is written: the key keeps what it had, which in a fresh store is
        // nothing at all.
        if (lastGift != 0) {
            store.setIntegerForKey(DailyReward::kTimeKey, lastGift);
            store.flush();
        }
        // The reply is set before initDailySystem() sends the request; the other way round the
        // server could still give the previous answer.
        answer(status, std::move(body));
        auto reward = engine::makeRef<DailyReward>(store, http);
        reward->initDailySystem();
        waitForReply(*reward);
        return reward;
    }

    // The folder must be declared before the store, whose initializer asks it for a path; members
    // are built in declaration order.
    testsupport::TempDir dir;
    engine::UserDefault store{dir.file("UserDefault.plist")};
    engine::HttpClient http;
    TestHttpServer server;
    std::mutex replyMutex;
    TestHttpServer::Response reply{200, "0"};
};

TEST_F(DailyRewardTest, AsksTheGatewayForItsClock) {
    checkWith(0, "1700000000");
    ASSERT_EQ(server.requestCount(), 1u);
    TestHttpServer::Request request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/gateway.php");
    EXPECT_EQ(request.query, "api=SDailyReward.getCurrentTimeInSeconds");
}

TEST_F(DailyRewardTest, AGiftIsDueAfterAFullDay) {
    struct Case {
        int lastGift;
        int serverTime;
        bool gift;
    };
    // A day is 86,400 seconds, so the second row falls short at 86,399. The rows share one player
    // record, which also keeps the gift time, so their order matters: the first gift leaves
    // 1,700,000,000 there, the lastGift of the rows after it. With the third row first, the record
    // would hold 1,700,086,400 and the first row would no longer be due.
    const Case cases[] = {
        {0, 1'700'000'000, true},               // first run: any real server time
        {1'700'000'000, 1'700'086'399, false},  // one second short of a day
        {1'700'000'000, 1'700'086'400, true},
        {1'700'000'000, 1'699'999'000, false},  // the server's clock went backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverTime - c.lastGift);
        store.reset();
        // The zero overwrites the previous row's time, since checkWith() skips writing a lastGift
        // of 0. The total starts at 4 to show that gifts are added to it and do not replace it.
        store.setIntegerForKey(DailyReward::kTimeKey, 0);
        store.setIntegerForKey(DailyReward::kGiftTotalKey, 4);
        store.flush();
        auto reward = checkWith(c.lastGift, std::to_string(c.serverTime));
        if (c.gift) {
            // The test fixes the range of the gift and not its value; the stored total is compared
            // with the amount actually given.
            EXPECT_GE(reward->getGift(), 1);
            EXPECT_LE(reward->getGift(), 3);
            EXPECT_EQ(reward->getState(), DailyReward::State::Showing);
        } else {
            EXPECT_EQ(reward->getGift(), 0);
            EXPECT_EQ(reward->getState(), DailyReward::State::Done);
        }
        // What is stored must survive a restart: read the file again.
        engine::UserDefault reread(dir.file("UserDefault.plist"));
        // A gift stores the server's time, not the device's: in the third row that is
        // 1,700,086,400 while the fixed clock stands at 1,700,000,000. Without a gift the old time
        // stays.
        EXPECT_EQ(reread.getIntegerForKey(DailyReward::kTimeKey), c.gift ? c.serverTime : c.lastGift);
        EXPECT_EQ(reread.getIntegerForKey(DailyReward::kGiftTotalKey), 4 + reward->getGift());
    }
}

TEST_F(DailyRewardTest, AReplyThatIsNoPlainNumberGivesNothing) {
    for (const char* body : {"", "abc", "1700000000abc", "-1700000000", "1.7e9", "0x6553f100", "17000 00000",
                             "99999999999", "<html>1700000000</html>"}) {
        SCOPED_TRACE(body);
        // The last gift lies at second 5, so a reply wrongly read as 1700000000 would be due and
        // would show up as a gift and a changed time.
        auto reward = checkWith(5, body);
        EXPECT_EQ(reward->getGift(), 0);
        EXPECT_EQ(reward->getState(), DailyReward::State::Done);
        EXPECT_EQ(store.getIntegerForKey(DailyReward::kTimeKey), 5);
    }
    // Blanks and a line end around the digits are how servers write plain text.
    EXPECT_EQ(DailyReward::parseServerTime(" 1700000000\r\n"), 1'700'000'000);
    // The largest 32-bit signed value is still accepted; one more is refused instead of wrapping
    // round to a negative time.
    EXPECT_EQ(DailyReward::parseServerTime("2147483647"), 2'147'483'647);
    EXPECT_EQ(DailyReward::parseServerTime("2147483648"), std::nullopt);
}

TEST_F(DailyRewardTest, AFailedRequestGivesNothing) {
    // The body is a valid time that would bring a gift, so the status of 500 alone accounts for
    // there being none.
    auto reward = checkWith(0, "1700000000", 500);
    EXPECT_EQ(reward->getGift(), 0);
    // The default of -1 tells a key that was never written from one that holds 0.
    EXPECT_EQ(store.getIntegerForKey(DailyReward::kTimeKey, -1), -1);

    // The second half has no server at all: the connection is refused, and the check must still
    // leave its waiting state.
    ASSERT_TRUE(nubo::GameSettings::setGatewayBase("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort())));
    auto refused = engine::makeRef<DailyReward>(store, http);
    refused->initDailySystem();
    waitForReply(*refused);
    EXPECT_EQ(refused->getGift(), 0);
}

TEST_F(DailyRewardTest, ADueGiftWaitsForASettledSceneToShowItOn) {
    director.reset();  // the reply lands between scenes
    testsupport::LogCapture log;
    answer(200, "1700000000");
    // Not done through checkWith(), whose wait insists that the state leaves Waiting; here it has
    // to stay there.
    auto reward = engine::makeRef<DailyReward>(store, http);
    reward->initDailySystem();
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // With the state unchanged, the log line is the sign that the reply has arrived.
    while (!log.contains("DailyReward::onRequestCompleted") && std::chrono::steady_clock::now() < deadline) {
        step();
        std::this_thread::sleep_for(1ms);
    }
    // A few more frames give the gift the chance to appear too early.
    step(3);
    EXPECT_EQ(reward->getState(), DailyReward::State::Waiting);
    EXPECT_EQ(reward->getGift(), 0);
    EXPECT_EQ(store.getIntegerForKey(DailyReward::kTimeKey, -1), -1);  // nothing recorded yet

    // With a scene to stand on, the gift is shown and its time is stored together, so a gift that
    // could not be shown was not used up.
    engine::Scene* scene = runNewScene();
    EXPECT_EQ(reward->getState(), DailyReward::State::Showing);
    EXPECT_EQ(reward->getPopup()->getParent(), scene);
    EXPECT_EQ(store.getIntegerForKey(DailyReward::kTimeKey), 1'700'000'000);
}

TEST_F(DailyRewardTest, TheDialogPausesTheSceneUntilItsCloseButtonPostsTheGift) {
    // Loaded before the check, since the dialog is built as soon as the reply is evaluated.
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("nubo_connect.plist");
    int heard = 0;
    engine::NotificationCenter::getInstance().addObserver(this, DailyReward::kNotification,
                                                          [&](const engine::Value& v) { heard = v.asInt(); });
    auto reward = checkWith(0, "1700000000");
    ASSERT_EQ(reward->getState(), DailyReward::State::Showing);
    engine::Scene* scene = director.getRunningScene();
    engine::Node* popup = reward->getPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), scene);
    EXPECT_EQ(popup->getLocalZOrder(), 100);
    EXPECT_TRUE(director.getScheduler().isTargetPaused(scene));
    engine::Node* dialog = popup->getChildByTag(100);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(static_cast<engine::Label*>(dialog->getChildByName("gift"))->getString(), std::to_string(reward->getGift()));
    advance(1.0);  // it has dropped into the middle
    EXPECT_NEAR(dialog->getPositionY(), director.getVisibleSize().height / 2, 0.5f);

    engine::Node* close = nullptr;
    // The button sits one level further down, inside one of the dialog's children, so a lookup by
    // name on the dialog itself would miss it.
    for (const auto& child : dialog->getChildren()) {
        if (engine::Node* found = child->getChildByName("close")) close = found;
    }
    ASSERT_NE(close, nullptr);
    // Taps take screen-wide coordinates, so the button's centre, half its width and height in its
    // own space, is converted first.
    director.getEventDispatcher().tap(close->convertToWorldSpace(
        {close->getContentSize().width / 2, close->getContentSize().height / 2}));
    EXPECT_EQ(heard, reward->getGift());
    EXPECT_EQ(reward->getState(), DailyReward::State::Done);
    EXPECT_EQ(reward->getPopup(), nullptr);
    EXPECT_FALSE(director.getScheduler().isTargetPaused(scene));
}

}  // namespace
