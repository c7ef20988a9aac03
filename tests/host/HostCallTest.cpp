/*
 * Checks HostCall::fits, which compares a call's arguments and expected return type with its JNI
 * signature and gives a reason when they disagree. The first test feeds it hand-written
 * signatures, good and broken; the second runs calls built by HostCalls through the same check, so
 * a builder whose arguments and signature drift apart is caught without a Java side.
 */
#include <gtest/gtest.h>

#include "host/HostCall.h"
#include "host/HostCalls.h"

namespace nubo {
namespace {

// I, J and Z are the JNI letters for int, long and boolean, so a row's arguments can be read
// against its signature. T makes a text argument, which a signature spells as a full class name.
HostArg I(int32_t v) { return HostArg::integer(v); }
HostArg J(int64_t v) { return HostArg::longInteger(v); }
HostArg T(const char* v) { return HostArg::text(v); }
HostArg Z(bool v) { return HostArg::boolean(v); }

TEST(HostCallTest, ArgumentsMustMatchTheSignatureOneForOne) {
    struct Case {
        const char* signature;
        std::vector<HostArg> args;
        // The type the caller expects back, held against what follows the closing bracket.
        char returns;
        bool fits;
    };
    // In the third row J takes 70000, the String class up to its semicolon takes "id", and V
    // matches the return. Nothing may be left over on either side.
    const Case cases[] = {
        {"()V", {}, 'V', true},
        {"(I)V", {I(2)}, 'V', true},
        {"(JLjava/lang/String;)V", {J(70000), T("id")}, 'V', true},
        {"(Ljava/lang/String;Ljava/lang/String;)V", {T("k"), T("v")}, 'V', true},
        {"(Z)I", {Z(true)}, 'I', true},
        {"()Z", {}, 'Z', true},
        {"()Z", {}, 'V', false},            // wrong return type for the call
        {"(I)V", {J(2)}, 'V', false},        // a long where an int goes: JNI would read half of it
        {"(J)V", {I(2)}, 'V', false},        // and the other way round
        {"(I)V", {}, 'V', false},            // too few
        {"()V", {I(1)}, 'V', false},         // too many
        {"(D)V", {I(1)}, 'V', false},        // a type no HostArg carries
        {"(Ljava/lang/Object;)V", {T("x")}, 'V', false},
        {"(Ljava/lang/String)V", {T("x")}, 'V', false},  // no ';'
        {"I)V", {I(1)}, 'V', false},
        {"(I", {I(1)}, 'V', false},
        {"(I)VV", {I(1)}, 'V', false},
        {"", {}, 'V', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        HostCall call{"a.B", "m", c.signature, c.args};
        std::string why;
        EXPECT_EQ(call.fits(c.returns, &why), c.fits);
        // The reason is filled in exactly when the call does not fit. It starts empty for each
        // case, so an old reason cannot leak into the next one.
        EXPECT_EQ(why.empty(), c.fits);
    }
}

TEST(HostCallTest, EveryCatalogCallFitsItsOwnSignature) {
    // The return letter is written by hand beside each call, so a wrong return type in a builder's
    // signature fails as well.
    const std::pair<HostCall, char> calls[] = {
        {HostCalls::showAds(2), 'V'},
        {HostCalls::hideAds(), 'V'},
        {HostCalls::showInterstitials(), 'Z'},
        {HostCalls::getMaxHeightAdsBanner(32), 'I'},
        {HostCalls::resetAdsNetworkId("k", "v"), 'V'},
        {HostCalls::isVideoExist(), 'Z'},
        {HostCalls::showVideoAds(), 'Z'},
        {HostCalls::getVideoCampainOrvel(), 'I'},
        {HostCalls::loginButton(), 'V'},
        {HostCalls::rateButton(), 'V'},
        {HostCalls::twitterButton(), 'V'},
        {HostCalls::downloadButton(), 'V'},
        {HostCalls::promoteClick("l"), 'V'},
        {HostCalls::unlockAchiement("a"), 'V'},
        {HostCalls::showAllLeatherBoard(), 'V'},
        {HostCalls::submitScore(1, "b"), 'V'},
        {HostCalls::jniShare("t"), 'V'},
        {HostCalls::showFanpage("p"), 'V'},
        {HostCalls::trackScreenName("s"), 'V'},
        {HostCalls::sentEvent("e", "a"), 'V'},
    };
    for (const auto& [call, returns] : calls) {
        std::string why;
        EXPECT_TRUE(call.fits(returns, &why)) << call.name() << ": " << why;
    }
}

}  // namespace
}  // namespace nubo
