/*
 * Drives AdmobSystem against a recording host and checks which host calls come out, in what order
 * and how often. The fixture makes the recorder the current host for one test, so whatever
 * AdmobSystem sends can be read back from it. Banner and turn state live in the AdmobSystem
 * object, while the recording is shared by all cases of a test and has to be cleared between them.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/AdmobSystem.h"
#include "host/HostCalls.h"
#include "host/RecordingHost.h"

namespace nubo {
namespace {

class AdmobSystemTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    hosttest::ScopedHost scope{host};

    // Takes the position out of each recorded showAds call, in call order. at() throws if a call
    // carries no argument, so a malformed call fails the test.
    std::vector<int> showAdsPositions() const {
        std::vector<int> out;
        for (const HostCall& c : host->callsTo("showAds")) out.push_back(c.args.at(0).asInt());
        return out;
    }
};

TEST_F(AdmobSystemTest, BannerRequestsFollowWhatTheGameAskedFor) {
    AdmobSystem ads;
    ads.hideAdmob();  // nothing shown yet: nothing to hide
    ads.showAdmob(2);
    ads.showAdmob(2);
    EXPECT_EQ(showAdsPositions(), (std::vector<int>{2}));
    ads.showAdmob(1);
    EXPECT_EQ(showAdsPositions(), (std::vector<int>{2, 1}));
    ads.hideAdmob();
    ads.hideAdmob();
    // One hideAds for the whole test so far: the early hide, the move from position 2 to 1 and the
    // repeated hide sent none.
    EXPECT_EQ(host->countOf("hideAds"), 1u);
    ads.showAdmob(1);  // hidden since: asked for again
    EXPECT_EQ(showAdsPositions(), (std::vector<int>{2, 1, 1}));
    EXPECT_TRUE(ads.isBannerShown());
    EXPECT_EQ(ads.getBannerPosition(), 1);
}

TEST_F(AdmobSystemTest, InterstitialEveryGivenNumberOfTurnsWithItsTrackingEvent) {
    struct Case {
        int turns;
        std::vector<int> shownOnCalls;  // 1-based, of nine calls
    };
    // With 4, calls 4 and 8 fire and call 9 only starts the next round. 0 behaves like 1 and fires
    // on each call.
    for (const Case& c : {Case{3, {3, 6, 9}}, Case{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Case{4, {4, 8}}}) {
        SCOPED_TRACE(c.turns);
        AdmobSystem ads;
        // Cleared after construction, because the constructor itself asks the host for the banner
        // height.
        host->clear();
        std::vector<int> shown;
        for (int call = 1; call <= 9; ++call) {
            size_t before = host->entries().size();
            ads.showInterstitialAdWithTurn(c.turns);
            if (host->entries().size() == before) continue;
            shown.push_back(call);
            // The interstitial, then its tracking event, and nothing else.
            ASSERT_EQ(host->entries().size(), before + 2);
            EXPECT_EQ(host->entries()[before].call, HostCalls::showInterstitials());
            EXPECT_EQ(host->entries()[before].returns, RecordingHost::Returns::Bool);
            EXPECT_EQ(host->entries()[before + 1].call, HostCalls::sentEvent("total play Android", "Click  Android"));
        }
        EXPECT_EQ(shown, c.shownOnCalls);
    }
}

TEST_F(AdmobSystemTest, BannerHeightComesFromTheHostsPixelsFor32Units) {
    struct Case {
        int pixels;
        float dpi;
    };
    // The dpi is the pixel height divided by the 32 units asked for: 96 / 32 = 3, 50 / 32 =
    // 1.5625.
    for (const Case& c : {Case{96, 3.0f}, Case{32, 1.0f}, Case{50, 1.5625f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(c.pixels);
        host->clear();
        // Must be set before ads is built, since the height is requested in the constructor.
        host->setIntAnswer(HostCalls::ADS_MANAGER, "getMaxHeightAdsBanner", c.pixels);
        AdmobSystem ads;
        ASSERT_EQ(host->callsTo("getMaxHeightAdsBanner"), (std::vector<HostCall>{HostCalls::getMaxHeightAdsBanner(32)}));
        EXPECT_FLOAT_EQ(ads.getDpi(), c.dpi);
        EXPECT_FLOAT_EQ(ads.getHeightSmartBanner(), static_cast<float>(c.pixels));
    }
}

TEST_F(AdmobSystemTest, InitSystemStartsOver) {
    AdmobSystem ads;
    ads.showAdmob(2);
    // One call out of five shows nothing but leaves a turn counted for initSystem to drop.
    ads.showInterstitialAdWithTurn(5);
    ads.initSystem();
    EXPECT_FALSE(ads.isBannerShown());
    EXPECT_EQ(ads.getBannerPosition(), 0);
    EXPECT_EQ(ads.getTurnCounter(), 0);
    ads.showAdmob(2);  // not a repeat any more
    EXPECT_EQ(host->countOf("showAds"), 2u);
}

}  // namespace
}  // namespace nubo
