/*
 * Plays rewarded videos from request to reward and checks that each gives one answer. `ads` asks
 * DesktopHost for a video, the host shows a card, and the card counts down five seconds of frame
 * time; running out gives true, the close button false. The answer comes back through
 * VideoAds::system(), which pays the wallet, so the fixture lends that shared object its own
 * wallet and must put the game's back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CardTestSupport.h"
#include "HostTestSupport.h"
#include "engine/MessageBox.h"
#include "engine/NotificationCenter.h"
#include "host/DesktopHost.h"
#include "host/VideoAds.h"
#include "host/VideoCard.h"
#include "support/EngineFixture.h"

namespace nubo {
namespace {

// The game's desktop host playing rewarded videos over a plain scene; the answers are read where the
// game reads them: the reward notification, the gem balance and the message box.
class VideoCardTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hosttest::useGameResources();
        hosttest::countTouches(runNewScene(), sceneTouches);
        VideoAds::system()->setRewardWallet(wallet);
        engine::NotificationCenter::getInstance().addObserver(
            this, "EVENT_REWARD_WATCH_VIDEO", [this](const engine::Value& v) { rewards.push_back(v.asBool()); });
        engine::MessageBox::setPresenter([this](const std::string&, const std::string&) { ++boxes; });
    }
    void TearDown() override {
        // The presenter captures this fixture and must not outlive it.
        engine::MessageBox::setPresenter(nullptr);
        hosttest::restoreGameWallet();
        EngineFixture::TearDown();
        engine::FileUtils::getInstance().reset();
    }

    // Null once the card has closed, so tests look it up again after moving time on.
    VideoCard* card() const { return hosttest::shownOnTop<VideoCard>(); }
    void tap(const engine::Vec2& at) { director.getEventDispatcher().tap(at); }

    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>();
    hosttest::ScopedHost scope{host};
    // Starts at 10, so 11 means one reward and 10 none.
    std::shared_ptr<hosttest::MemoryWallet> wallet = std::make_shared<hosttest::MemoryWallet>(10);
    VideoAds ads;
    std::vector<bool> rewards;
    int boxes = 0;
    int sceneTouches = 0;
};

TEST_F(VideoCardTest, CountdownToTheEndRewardsOnceAndTheGameGetsNoTouchMeanwhile) {
    ASSERT_TRUE(ads.isVideoAdsExist());
    ASSERT_TRUE(ads.showVideoAds());
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->getCountLabel()->getString(), "5");
    EXPECT_FALSE(ads.isVideoAdsExist()) << "one video at a time";

    tap({20, 20});
    tap(hosttest::centreOf(card()->getCountLabel()));
    EXPECT_EQ(sceneTouches, 0);

    // The label rounds the seconds left up: after 2.5 it shows 3, and after 4.9, with 0.1 left, it
    // shows 1.
    advance(2.5);
    EXPECT_EQ(card()->getCountLabel()->getString(), "3");
    EXPECT_NEAR(card()->getProgress(), 0.5f, 0.01f);
    advance(2.4);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->getCountLabel()->getString(), "1");
    EXPECT_TRUE(rewards.empty());

    advance(0.2);
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_EQ(wallet->live, 11);
    EXPECT_EQ(wallet->saves, 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(card(), nullptr);

    // Ten more seconds, twice a countdown, would bring out a timer that kept running after its
    // answer.
    advance(10);
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_EQ(wallet->live, 11);
    tap({20, 20});
    EXPECT_EQ(sceneTouches, 1);
    EXPECT_TRUE(ads.isVideoAdsExist());
}

TEST_F(VideoCardTest, ClosingEarlyGivesFalseAndNoGem) {
    // The check has to come before the show, which plays what it found; && keeps that order and
    // skips the show when the check fails.
    ASSERT_TRUE(ads.isVideoAdsExist() && ads.showVideoAds());
    advance(2);
    ASSERT_NE(card(), nullptr);
    tap(hosttest::centreOf(card()->getCloseButton()));
    // The answer comes with the tap itself, without a frame in between.
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_EQ(card(), nullptr);
    advance(10);
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_EQ(wallet->live, 10);
    EXPECT_EQ(boxes, 0);

    // The next video is a fresh card with the whole countdown.
    ASSERT_TRUE(ads.isVideoAdsExist() && ads.showVideoAds());
    EXPECT_EQ(card()->getCountLabel()->getString(), "5");
    advance(5.1);
    EXPECT_EQ(rewards, (std::vector<bool>{false, true}));
    EXPECT_EQ(wallet->live, 11);
}

TEST_F(VideoCardTest, AToastComingAndGoingLeavesTheCardAndItsAnswer) {
    ASSERT_TRUE(ads.isVideoAdsExist() && ads.showVideoAds());
    advance(1);
    // What a toast does with the notification node: replace it, then clear it.
    auto toast = engine::Node::create();
    // A card that hung from the notification node would vanish here, and its answer with it.
    director.setNotificationNode(toast);
    advance(1);
    director.setNotificationNode(nullptr);
    ASSERT_NE(card(), nullptr);
    // The countdown went on during the toast: 1 + 1 + 4 = 6 seconds takes it past five, with a
    // single answer.
    advance(4);
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_EQ(wallet->live, 11);
}

TEST_F(VideoCardTest, CountsFrameTimeOnly) {
    ASSERT_TRUE(ads.isVideoAdsExist() && ads.showVideoAds());
    advance(3);
    director.stopAnimation();  // the game went to the background
    // These 60 seconds must not count: the label still shows 5 - 3 = 2. A card that read the clock
    // would have ended and paid a gem.
    advance(60);
    director.startAnimation();
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->getCountLabel()->getString(), "2");
    EXPECT_TRUE(rewards.empty());
    // 3 + 2.1 = 5.1 counted seconds, just past the end.
    advance(2.1);
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

}  // namespace
}  // namespace nubo
