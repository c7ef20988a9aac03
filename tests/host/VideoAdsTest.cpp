/*
 * Checks how VideoAds picks a provider, plays a video and pays the reward, against a host whose
 * answers are set and whose calls are recorded. isVideoAdsExist() asks the host for a campaign and
 * then for a ready provider, and remembers what it found for showVideoAds(). Results therefore
 * depend on earlier calls, and the tests that loop over campaigns make a new VideoAds for each.
 * rewardWatchVideo() is the other half: it posts the result, then pays the wallet and opens a
 * message box.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "engine/Language.h"
#include "engine/MessageBox.h"
#include "engine/NotificationCenter.h"
#include "host/HostCalls.h"
#include "host/RecordingHost.h"
#include "host/VideoAds.h"
#include "support/LogCapture.h"

namespace nubo {
namespace {

class VideoAdsTest : public ::testing::Test {
protected:
    // Observers and presenters set by the tests hold references to test locals, so both must be
    // gone before anything posts again.
    void TearDown() override {
        engine::NotificationCenter::getInstance().removeAllObservers(this);
        engine::MessageBox::setPresenter(nullptr);
        engine::Language::setOverride("");
    }

    void hostGives(int campaign, bool unityReady) {
        // The names are the keys the recording host answers by, so they must match the called
        // methods letter for letter, odd spelling included.
        host->setIntAnswer(HostCalls::VIDEO_ADS_MANAGER, "getVideoCampainOrvel", campaign);
        host->setBoolAnswer(HostCalls::VIDEO_ADS_MANAGER, "isVideoExist", unityReady);
    }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    hosttest::ScopedHost scope{host};
    // Its own object rather than VideoAds::system(), so no campaign, provider or wallet carries
    // over from another test.
    VideoAds ads;
};

TEST_F(VideoAdsTest, CampaignIsAskedUntilTheHostGivesOne) {
    // A campaign of 0 means none yet: both checks ask again and stop before a provider is asked.
    // The third ask brings 1, which is kept, so the fourth check leaves the count at 3.
    hostGives(0, true);
    EXPECT_FALSE(ads.isVideoAdsExist());
    EXPECT_FALSE(ads.isVideoAdsExist());
    EXPECT_EQ(host->countOf("getVideoCampainOrvel"), 2u);
    EXPECT_EQ(host->countOf("isVideoExist"), 0u);

    hostGives(1, true);
    EXPECT_TRUE(ads.isVideoAdsExist());
    EXPECT_TRUE(ads.isVideoAdsExist());
    EXPECT_EQ(host->countOf("getVideoCampainOrvel"), 3u);  // kept once above 0
    EXPECT_EQ(ads.getCampaign(), 1);
}

TEST_F(VideoAdsTest, EveryCampaignOrderFindsUnityWhenItIsReady) {
    for (int campaign : {1, 2, 3}) {
        SCOPED_TRACE(campaign);
        VideoAds fresh;
        // Empties the recorded calls, so the counts below are for this campaign alone.
        host->clear();
        hostGives(campaign, true);
        testsupport::LogCapture log;
        EXPECT_TRUE(fresh.isVideoAdsExist());
        EXPECT_EQ(fresh.getVideoIdAvailable(), 1);
        EXPECT_EQ(host->countOf("isVideoExist"), 1u);
        // Logged for campaign 1 and not for 2 or 3, though all three end at provider 1.
        EXPECT_EQ(log.contains("-----------unity ads ready"), campaign == 1);
        EXPECT_TRUE(log.contains("campaign " + std::to_string(campaign)));
    }
}

TEST_F(VideoAdsTest, NoProviderReadyOrAnUnknownOrderGivesFalse) {
    for (int campaign : {1, 2, 3, 4, -1}) {
        SCOPED_TRACE(campaign);
        VideoAds fresh;
        host->clear();
        hostGives(campaign, false);
        EXPECT_FALSE(fresh.isVideoAdsExist());
        // 0 is what a VideoAds that has found no provider reports.
        EXPECT_EQ(fresh.getVideoIdAvailable(), 0);
        // Only the three known orders try a provider.
        EXPECT_EQ(host->countOf("isVideoExist"), campaign >= 1 && campaign <= 3 ? 1u : 0u);
    }
}

TEST_F(VideoAdsTest, ShowVideoPlaysTheProviderOfTheLastSuccessfulCheck) {
    EXPECT_FALSE(ads.showVideoAds());  // no check yet
    EXPECT_TRUE(host->entries().empty());

    hostGives(2, true);
    ASSERT_TRUE(ads.isVideoAdsExist());
    hostGives(2, false);
    EXPECT_FALSE(ads.isVideoAdsExist());
    EXPECT_EQ(ads.getVideoIdAvailable(), 1);  // a failed check keeps the earlier provider

    host->clear();
    testsupport::LogCapture log;
    // Still plays although the last check failed, because the provider id of 1 was kept.
    EXPECT_TRUE(ads.showVideoAds());
    EXPECT_EQ(host->calls(), (std::vector<HostCall>{HostCalls::showVideoAds()}));
    EXPECT_TRUE(log.contains("-----------videoIdAvailable 1"));
}

TEST_F(VideoAdsTest, WatchedVideoPostsFirstThenGivesAGemAndSaysSo) {
    auto wallet = std::make_shared<hosttest::MemoryWallet>(10);
    ads.setRewardWallet(wallet);
    std::vector<std::pair<bool, int>> posts;  // the flag and the balance an observer saw
    engine::NotificationCenter::getInstance().addObserver(this, "EVENT_REWARD_WATCH_VIDEO", [&](const engine::Value& v) {
        EXPECT_EQ(v.getType(), engine::Value::Type::Bool);
        // A balance of 10 here and 11 afterwards shows that observers hear of the video before the
        // gem is added.
        posts.emplace_back(v.asBool(), wallet->getLive());
    });
    std::vector<std::pair<std::string, std::string>> boxes;
    engine::MessageBox::setPresenter([&](const std::string& title, const std::string& text) { boxes.emplace_back(title, text); });

    engine::Language::setOverride("en");
    ads.rewardWatchVideo(true);
    EXPECT_EQ(posts, (std::vector<std::pair<bool, int>>{{true, 10}}));
    EXPECT_EQ(wallet->live, 11);
    EXPECT_EQ(wallet->saves, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The presenter receives the title, then the text; the trailing space is part of the text.
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"Reward", "Reward 1 gems for watch video ads "}));

    engine::Language::setOverride("vi");
    ads.rewardWatchVideo(true);
    EXPECT_EQ(wallet->live, 12);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].second, "Bạn được tặng  1 gems ");

    // An unwatched video is still posted, with the balance standing at 12, but brings no gem, save
    // or message.
    ads.rewardWatchVideo(false);
    EXPECT_EQ(posts.back(), (std::pair<bool, int>{false, 12}));
    EXPECT_EQ(wallet->live, 12);
    EXPECT_EQ(wallet->saves, 2);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(VideoAdsTest, RewardWithoutAWalletPromisesNothing) {
    int posts = 0;
    engine::NotificationCenter::getInstance().addObserver(this, "EVENT_REWARD_WATCH_VIDEO", [&](const engine::Value&) { ++posts; });
    int boxes = 0;
    engine::MessageBox::setPresenter([&](const std::string&, const std::string&) { ++boxes; });
    testsupport::LogCapture log;
    // `ads` was given no wallet. The post still goes out, but the message is left out, since it
    // would tell of a gem nobody received.
    ads.rewardWatchVideo(true);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(boxes, 0);
    EXPECT_TRUE(log.contains("no gem wallet"));
}

}  // namespace
}  // namespace nubo
