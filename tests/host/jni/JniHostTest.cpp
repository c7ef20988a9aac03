#include <gtest/gtest.h>

#include <thread>

#include "../HostTestSupport.h"
#include "Jvm.h"
#include "host/AdmobSystem.h"
#include "host/ButtonPlatformSupport.h"
#include "host/FBSystem.h"
#include "host/GameSettings.h"
#include "host/HostCalls.h"
#include "host/VideoAds.h"
#include "host/jni/JniHost.h"
#include "support/LogCapture.h"

namespace nubo {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// The first two names go to the Jvm helpers, which hand them to FindClass and so need slashes.
// kProbe goes into a HostCall, where class names are written with dots.
constexpr const char* kAds = "vn/dunvaro/libs/startapp/MyAdsManager";
constexpr const char* kVideo = "vn/dunvaro/libs/MyVideoAdsManager";
constexpr const char* kProbe = "nubo.connect.test.Probe";

class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the two calls below use the VM, and the assertion leaves SetUp when
        // there is none.
        ASSERT_NE(Jvm::vm(), nullptr);
        // Discards what earlier tests left, since the call log and the printed output belong to
        // the one VM.
        Jvm::takeCalls();
        Jvm::takeOutput();
    }
    void TearDown() override {
        EXPECT_FALSE(Jvm::env()->ExceptionCheck()) << "a Java exception was left pending";
        // -Xcheck:jni reports a JNI call made while an exception was unchecked, and similar misuse.
        EXPECT_EQ(Jvm::takeOutput().find("WARNING"), std::string::npos);
    }

    // Must stay above scope, which is built from it; members are initialised in the order they are
    // declared.
    std::shared_ptr<JniHost> host = std::make_shared<JniHost>(Jvm::vm());
    hosttest::ScopedHost scope{host};
};

TEST_F(JniHostTest, GameCallsReachTheHostClassesWithTheirArguments) {
    Jvm::setStaticInt(kAds, "bannerPixelsPer32", 96);
    AdmobSystem ads;
    EXPECT_FLOAT_EQ(ads.getHeightSmartBanner(), 96.0f);
    ads.showAdmob(2);
    ads.hideAdmob();
    ads.showInterstitialAdWithTurn(0);
    ButtonPlatformSupport::submitScore(70000, GameSettings::LEADERBOARD_NORMAL);
    // 18 is an index: what reaches Java is the string ACHIEVEMENT_IDS[18], not the number.
    ButtonPlatformSupport::unlockAchiement(18);
    ButtonPlatformSupport::showAllLeatherBoard();
    ButtonPlatformSupport::showItuneApp("https://store.example/app?id=nubo&hl=vi");
    ButtonPlatformSupport::showStore();
    ButtonPlatformSupport::showTwitter();
    ButtonPlatformSupport::trackScreen("PlayNormal");
    FBSystem::system()->showRate();
    FBSystem::system()->showShareOpenGraph("I got 70000 scores");
    FBSystem::system()->showPage(GameSettings::SOCIAL_PAGE_ID);
    host->callVoid(HostCalls::loginButton());
    host->callVoid(HostCalls::resetAdsNetworkId("admob_bannerID", "banner-1"));
    // The sixteen calls above give seventeen lines, because sentEvent is made along the way and
    // has no call of its own in this test. The comparison covers the order too.
    EXPECT_EQ(Jvm::takeCalls(), (Lines{
                                    "MyAdsManager.getMaxHeightAdsBanner(32)",
                                    "MyAdsManager.showAds(2)",
                                    "MyAdsManager.hideAds()",
                                    "MyAdsManager.showInterstitials()",
                                    "GameActivity.sentEvent(total play Android,Click  Android)",
                                    "GooglePlayManager.submitScore(70000,"s + GameSettings::LEADERBOARD_NORMAL + ")",
                                    "GooglePlayManager.unlockAchiement("s + GameSettings::ACHIEVEMENT_IDS[18] + ")",
                                    "GooglePlayManager.showAllLeatherBoard()",
                                    "ButtonBridge.promoteClick(https://store.example/app?id=nubo&hl=vi)",
                                    "ButtonBridge.downloadButton()",
                                    "ButtonBridge.twitterButton()",
                                    "GameActivity.trackScreenName(PlayNormal)",
                                    "ButtonBridge.rateButton()",
                                    "MyFacebookHelper.jniShare(I got 70000 scores)",
                                    "MyFacebookHelper.showFanpage("s + GameSettings::SOCIAL_PAGE_ID + ")",
                                    "ButtonBridge.loginButton()",
                                    "MyAdsManager.resetAdsNetworkId(admob_bannerID,banner-1)",
                                }));
}

TEST_F(JniHostTest, VideoQueriesReadTheHostsAnswers) {
    Jvm::setStaticInt(kVideo, "campaign", 2);
    Jvm::setStaticBool(kVideo, "videoReady", true);
    VideoAds videos;
    ASSERT_TRUE(videos.isVideoAdsExist());
    EXPECT_EQ(videos.getCampaign(), 2);
    EXPECT_EQ(videos.getVideoIdAvailable(), 1);
    EXPECT_TRUE(videos.showVideoAds());
    Jvm::setStaticBool(kVideo, "videoReady", false);
    EXPECT_FALSE(videos.isVideoAdsExist());
    // Four lines for five questions: the campaign is asked of Java once, whereas the second
    // existence check asks again, which is how it notices that videoReady has changed.
    EXPECT_EQ(Jvm::takeCalls(), (Lines{"MyVideoAdsManager.getVideoCampainOrvel()", "MyVideoAdsManager.isVideoExist()",
                                       "MyVideoAdsManager.showVideoAds()", "MyVideoAdsManager.isVideoExist()"}));
}

TEST_F(JniHostTest, LongArgumentCarriesAll64Bits) {
    // The first score needs more than 32 bits and would arrive as 705032827 if cut to an int; the
    // other two check the sign and the upper limit.
    for (int64_t score : {int64_t{5'000'000'123}, int64_t{-1}, INT64_MAX}) {
        host->callVoid(HostCalls::submitScore(score, "board"));
        EXPECT_EQ(Jvm::takeCalls(), (Lines{"GooglePlayManager.submitScore(" + std::to_string(score) + ",board)"}));
    }
}

TEST_F(JniHostTest, TextArrivesWholeAsAJavaString) {
    struct Case {
        std::string sent;
        std::string received;
    };
    // What is sent and received differs in one row: a lone 0xFF is not valid UTF-8 and arrives as
    // U+FFFD, the bytes EF BF BD. The s suffix keeps the text after the NUL in the literal.
    const Case cases[] = {
        {"Bạn được tặng  1 gems ", "Bạn được tặng  1 gems "},
        {"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},  // modified UTF-8 could not carry this as is
        {"nul\0inside"s, "nul\0inside"s},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"", ""},
    };
    for (const Case& c : cases) {
        FBSystem::system()->showShareOpenGraph(c.sent);
        EXPECT_EQ(Jvm::takeCalls(), (Lines{"MyFacebookHelper.jniShare(" + c.received + ")"}));
    }
}

TEST_F(JniHostTest, MissingClassMethodOrAThrowLeavesTheGameRunning) {
    struct Case {
        const char* what;
        HostCall call;
    };
    // A HostCall lists class, method, signature and arguments. The rows break them at different
    // stages: finding the class, finding the method by name or by signature, matching arguments to
    // the signature, and running the method.
    const Case voidCases[] = {
        {"no such class", {"no.such.HostClass", "showAds", "(I)V", {HostArg::integer(2)}}},
        {"no such method", {HostCalls::ADS_MANAGER, "showBanner", "(I)V", {HostArg::integer(2)}}},
        {"another signature", {HostCalls::ADS_MANAGER, "showAds", "(J)V", {HostArg::longInteger(2)}}},
        {"arguments that do not fit", {HostCalls::ADS_MANAGER, "showAds", "(I)V", {HostArg::text("2")}}},
        {"a name JNI cannot look up", {"vn.dunvaro.libs.startapp.MyAdsManager\xC3\xA9", "hideAds", "()V", {}}},
        {"the method throws", {kProbe, "fail", "()V", {}}},
    };
    for (const Case& c : voidCases) {
        SCOPED_TRACE(c.what);
        host->callVoid(c.call);
        EXPECT_FALSE(Jvm::env()->ExceptionCheck());
        host->callVoid(HostCalls::hideAds());  // the next call still works
        // A single line proves two things: the failed call reached no logged method, and it left
        // nothing behind that stops the next one.
        EXPECT_EQ(Jvm::takeCalls(), (Lines{"MyAdsManager.hideAds()"}));
    }
    Jvm::setStaticBool(kVideo, "videoReady", true);
    Jvm::setStaticInt(kVideo, "campaign", 3);
    EXPECT_FALSE(host->callBool({"no.such.HostClass", "isVideoExist", "()Z", {}}));
    EXPECT_FALSE(host->callBool({HostCalls::VIDEO_ADS_MANAGER, "isVideoExist", "()I", {}}));  // not a boolean method
    EXPECT_FALSE(host->callBool({kProbe, "failBool", "()Z", {}}));
    // Lacks the ending of getVideoCampainOrvel, the method that answers 3 below, so the result is
    // the fallback 0.
    EXPECT_EQ(host->callInt({HostCalls::VIDEO_ADS_MANAGER, "getVideoCampain", "()I", {}}), 0);
    EXPECT_EQ(host->callInt({kProbe, "failInt", "()I", {}}), 0);
    EXPECT_TRUE(host->callBool(HostCalls::isVideoExist()));
    EXPECT_EQ(host->callInt(HostCalls::getVideoCampainOrvel()), 3);
}

TEST_F(JniHostTest, TheCallReleasesItsLocalReferences) {
    // The probe keeps the string only weakly: if the bridge still held its local reference, the
    // collection could not free it.
    host->callVoid({kProbe, "keepWeakly", "(Ljava/lang/String;)V", {HostArg::text("kept only weakly")}});
    EXPECT_TRUE(Jvm::callStaticBool("nubo/connect/test/Probe", "lastWasCollected"));
    // Many calls from one thread that never returns to Java: leaked references would pile up.
    for (int i = 0; i < 2000; ++i) host->callVoid({kProbe, "keepWeakly", "(Ljava/lang/String;)V", {HostArg::text("x")}});
    // After 2000 more calls the last string must still be collectable.
    EXPECT_TRUE(Jvm::callStaticBool("nubo/connect/test/Probe", "lastWasCollected"));
}

TEST_F(JniHostTest, APendingJavaExceptionIsLeftForItsOwner) {
    JNIEnv* env = Jvm::env();
    jclass error = env->FindClass("java/lang/IllegalStateException");
    ASSERT_NE(error, nullptr);
    // The exception stays pending on this thread because no Java caller is there to receive it.
    env->ThrowNew(error, "thrown by the caller");
    // DeleteLocalRef is among the few JNI functions that may be called while an exception is
    // pending.
    env->DeleteLocalRef(error);
    testsupport::LogCapture log;
    // The bridge has to give up before making its call, since most JNI functions must not run now,
    // and must neither clear nor replace an exception it did not cause.
    host->callVoid(HostCalls::hideAds());
    EXPECT_TRUE(env->ExceptionCheck());
    // Has to precede takeCalls, which makes JNI calls itself; TearDown also expects nothing to be
    // pending.
    env->ExceptionClear();
    EXPECT_TRUE(log.contains("a Java exception is pending"));
    EXPECT_TRUE(Jvm::takeCalls().empty());
}

TEST_F(JniHostTest, AThreadTheVmDoesNotKnowIsAttachedForTheCall) {
    // A new std::thread has no JNIEnv until it is attached, so the call cannot borrow this test
    // thread's.
    std::thread worker([this] { host->callVoid(HostCalls::showAds(7)); });
    worker.join();  // ends attached to nothing: the bridge detached it
    EXPECT_EQ(Jvm::takeCalls(), (Lines{"MyAdsManager.showAds(7)"}));
}

}  // namespace
}  // namespace nubo
