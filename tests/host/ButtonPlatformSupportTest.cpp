/*
 * Calls the static methods of ButtonPlatformSupport and compares what reaches a recording host:
 * class path, method name, JNI signature and arguments. The fixture installs the recorder for the
 * length of one test, and the loops clear it before each case so that a case sees its own calls
 * alone. Most checks compare the complete list of calls, which makes an extra call fail as surely
 * as a wrong one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "HostTestSupport.h"
#include "host/ButtonPlatformSupport.h"
#include "host/GameSettings.h"
#include "host/HostCalls.h"
#include "host/RecordingHost.h"

namespace nubo {
namespace {

class ButtonPlatformSupportTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    // Takes the recorder when it is constructed, so it has to stay declared after host.
    hosttest::ScopedHost scope{host};
};

TEST_F(ButtonPlatformSupportTest, AchievementIndexPicksFromTheTableWithinItsBounds) {
    struct Case {
        int index;
        const char* sentId;  // nullptr: nothing sent
    };
    // The rows sit on both sides of the bounds: 0 and 18 are the first and last ids, -1 and 19
    // fall just outside, and INT_MIN is the far negative end.
    for (const Case& c : {Case{0, GameSettings::ACHIEVEMENT_IDS.front()}, Case{18, GameSettings::ACHIEVEMENT_IDS.back()},
                          Case{-1, nullptr}, Case{19, nullptr}, Case{INT_MIN, nullptr}}) {
        SCOPED_TRACE(c.index);
        host->clear();
        ButtonPlatformSupport::unlockAchiement(c.index);
        if (c.sentId) {
            EXPECT_EQ(host->calls(), (std::vector<HostCall>{HostCalls::unlockAchiement(c.sentId)}));
        } else {
            EXPECT_TRUE(host->entries().empty());
        }
    }
}

TEST_F(ButtonPlatformSupportTest, ScoreGoesOutAsA64BitLong) {
    // 70000 does not fit in 16 bits, -5 shows that the sign survives widening to 64 bits, and
    // INT_MAX is the largest score an int can hold.
    for (int score : {70000, -5, INT_MAX}) {
        SCOPED_TRACE(score);
        host->clear();
        ButtonPlatformSupport::submitScore(score, GameSettings::LEADERBOARD_ENDLESS);
        ASSERT_EQ(host->entries().size(), 1u);
        const HostCall& call = host->entries()[0].call;
        EXPECT_EQ(call.classPath, "vn.dunvaro.libs.googleplayservice.GooglePlayManager");
        // J is the JNI letter for a 64-bit long. The argument kind checked below has to agree with
        // it, because JNI reads arguments by what the signature says.
        EXPECT_EQ(call.signature, "(JLjava/lang/String;)V");
        ASSERT_EQ(call.args.size(), 2u);
        EXPECT_EQ(call.args[0].kind(), HostArg::Kind::Long);
        EXPECT_EQ(call.args[0].asLong(), static_cast<int64_t>(score));
        EXPECT_EQ(call.args[1].asText(), GameSettings::LEADERBOARD_ENDLESS);
    }
}

TEST_F(ButtonPlatformSupportTest, EachOperationMakesItsHostCall) {
    struct Case {
        const char* what;
        std::function<void()> run;
        HostCall expected;
    };
    // Method names and signatures are written out here and not taken from the HostCalls builders,
    // so a change in a builder shows up as a mismatch.
    const Case cases[] = {
        {"showItuneApp", [] { ButtonPlatformSupport::showItuneApp("https://a.example/x"); },
         {HostCalls::BUTTON_BRIDGE, "promoteClick", "(Ljava/lang/String;)V", {HostArg::text("https://a.example/x")}}},
        {"showStore", [] { ButtonPlatformSupport::showStore(); }, {HostCalls::BUTTON_BRIDGE, "downloadButton", "()V", {}}},
        {"showTwitter", [] { ButtonPlatformSupport::showTwitter(); }, {HostCalls::BUTTON_BRIDGE, "twitterButton", "()V", {}}},
        {"showAllLeatherBoard", [] { ButtonPlatformSupport::showAllLeatherBoard(); },
         {"vn.dunvaro.libs.googleplayservice.GooglePlayManager", "showAllLeatherBoard", "()V", {}}},
        {"trackScreen", [] { ButtonPlatformSupport::trackScreen("HomeScene"); },
         {HostCalls::HOST_ACTIVITY, "trackScreenName", "(Ljava/lang/String;)V", {HostArg::text("HomeScene")}}},
        {"trackEvent", [] { ButtonPlatformSupport::trackEvent("item", "bomb"); },
         {HostCalls::HOST_ACTIVITY, "sentEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
          {HostArg::text("item"), HostArg::text("bomb")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->clear();
        c.run();
        EXPECT_EQ(host->calls(), (std::vector<HostCall>{c.expected}));
    }
}

}  // namespace
}  // namespace nubo
