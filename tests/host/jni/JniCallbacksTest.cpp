/*
 * Checks the calls that go from Java into the game. A test has a static Java method call its
 * native method, then looks at what came out on the game's side: a notification, a message box, a
 * login answer or a log line. Those outlets are shared by the whole process, so a test installs
 * its own recorders and TearDown takes them out again. TearDown also fails a test whose JNI use
 * made the JVM print a warning.
 */
#include <gtest/gtest.h>

#include <optional>

#include "../HostTestSupport.h"
#include "Jvm.h"
#include "engine/Language.h"
#include "engine/MessageBox.h"
#include "engine/NotificationCenter.h"
#include "host/HostCallbacks.h"
#include "host/VideoAds.h"
#include "support/LogCapture.h"

namespace nubo {
namespace {

using hosttest::Login;

// Each test makes the Java stand-ins call their native methods, which the JVM links by their JNI names:
// a misspelt export shows as an UnsatisfiedLinkError thrown back to the driver.
class JniCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Jvm::vm(), nullptr); }
    void TearDown() override {
        // The recorders capture locals of the test body by reference, and those are gone by now.
        // Left in place, a later callback would write through dangling references.
        HostCallbacks::setLoginHandler(nullptr);
        hosttest::restoreGameWallet();
        engine::NotificationCenter::getInstance().removeAllObservers(this);
        engine::MessageBox::setPresenter(nullptr);
        engine::Language::setOverride("");
        EXPECT_EQ(Jvm::takeOutput().find("WARNING"), std::string::npos);
    }

    // A null text gives a Java null, so a test can pass one. NewStringUTF expects modified UTF-8,
    // which equals plain UTF-8 for the two- and three-byte characters used here.
    jstring javaString(const char* text) {
        if (!text) return nullptr;
        jstring s = Jvm::env()->NewStringUTF(text);
        strings_.push_back(s);
        return s;
    }

    // Local references made outside a Java call are not freed by a return to Java, so they are
    // kept here for the test to delete.
    std::vector<jstring> strings_;
};

TEST_F(JniCallbacksTest, VideoEndGivesTheRewardThroughTheGame) {
    auto wallet = std::make_shared<hosttest::MemoryWallet>(10);
    VideoAds::system()->setRewardWallet(wallet);
    std::vector<std::pair<bool, int>> posts;
    // Stores the balance at the moment of the post, which makes the order of post and reward
    // visible.
    engine::NotificationCenter::getInstance().addObserver(
        this, "EVENT_REWARD_WATCH_VIDEO", [&](const engine::Value& v) { posts.emplace_back(v.asBool(), wallet->getLive()); });
    std::vector<std::string> boxes;
    engine::MessageBox::setPresenter([&](const std::string& title, const std::string& text) { boxes.push_back(title + ": " + text); });
    engine::Language::setOverride("en");

    ASSERT_TRUE(Jvm::callStatic("vn/dunvaro/libs/MyVideoAdsManager", "videoEnded", "(Z)V", JNI_TRUE));
    ASSERT_TRUE(Jvm::callStatic("vn/dunvaro/libs/MyVideoAdsManager", "videoEnded", "(Z)V", JNI_FALSE));
    // The first post still sees 10, so observers hear of the video before the gem is added; the
    // second sees 11 and adds nothing. Hence one save and one box.
    EXPECT_EQ(posts, (std::vector<std::pair<bool, int>>{{true, 10}, {false, 11}}));
    EXPECT_EQ(wallet->live, 11);
    EXPECT_EQ(wallet->saves, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Reward: Reward 1 gems for watch video ads "}));
}

TEST_F(JniCallbacksTest, LoginAnswerReachesTheHandlerAndThePasswordNoLog) {
    std::vector<Login> logins;
    hosttest::recordLogins(logins);
    const char* password = "p\xC3\xA4ssw\xC3\xB6rd-\xE2\x82\xAC";  // "pässwörd-€"
    testsupport::LogCapture log;
    const char* bridge = "nubo/connect/host/ButtonBridge";
    const char* sig = "(ILjava/lang/String;Ljava/lang/String;)V";
    ASSERT_TRUE(Jvm::callStatic(bridge, "loginDialogClosed", sig, 1, javaString("an"), javaString(password)));
    ASSERT_TRUE(Jvm::callStatic(bridge, "loginDialogClosed", sig, 0, javaString("typed"), javaString(password)));
    ASSERT_TRUE(Jvm::callStatic(bridge, "loginDialogClosed", sig, 1, nullptr, nullptr));
    // Code 0 drops both texts although Java sent them, while code 1 turns Java nulls into empty
    // strings. The optional keeps "no text" apart from "empty text".
    EXPECT_EQ(logins, (std::vector<Login>{{1, "an", password}, {0, std::nullopt, std::nullopt}, {1, "", ""}}));
    EXPECT_FALSE(log.contains(password));
    for (jstring s : strings_) Jvm::env()->DeleteLocalRef(s);
}

TEST_F(JniCallbacksTest, ShareCompleteIsLogged) {
    testsupport::LogCapture log;
    ASSERT_TRUE(Jvm::callStatic("vn/dunvaro/libs/facebook/FacebookManager", "shareDialogClosed", "(I)V", 7));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"code = 7"}));
}

TEST_F(JniCallbacksTest, IgnoredCallbacksAreLinkedAndDoNothing) {
    int posts = 0;
    engine::NotificationCenter::getInstance().addObserver(this, "EVENT_REWARD_WATCH_VIDEO", [&](const engine::Value&) { ++posts; });
    testsupport::LogCapture log(engine::LogLevel::Warning);  // a debug line names them, nothing more
    // True here means that the native method was found and nothing was thrown.
    EXPECT_TRUE(Jvm::callStatic("nubo/connect/host/AdEvents", "interstitialLifecycle", "()V"));
    EXPECT_TRUE(Jvm::callStatic("vn/dunvaro/libs/facebook/FacebookManager", "otherResults", "()V"));
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace nubo
