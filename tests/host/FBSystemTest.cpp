/*
 * Checks that rating, sharing and opening a page through the shared FBSystem each become one host
 * call, in the order made, with the given text passed on unchanged.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/FBSystem.h"
#include "host/GameSettings.h"
#include "host/RecordingHost.h"

namespace nubo {
namespace {

TEST(FBSystemTest, RateShareAndPageReachTheirHostMethods) {
    auto host = std::make_shared<RecordingHost>();
    hosttest::ScopedHost scope(host);
    FBSystem::system()->showRate();
    FBSystem::system()->showShareOpenGraph("I got 70000 scores");
    FBSystem::system()->showPage(GameSettings::SOCIAL_PAGE_ID);
    // JNI notation for a method that takes one String and returns nothing; sharing and the page
    // use it, while rating takes no argument.
    const std::string textVoid = "(Ljava/lang/String;)V";
    EXPECT_EQ(host->calls(),
              (std::vector<HostCall>{
                  {"nubo.connect.host.ButtonBridge", "rateButton", "()V", {}},
                  {"com.social.MyFacebookHelper", "jniShare", textVoid, {HostArg::text("I got 70000 scores")}},
                  {"com.social.MyFacebookHelper", "showFanpage", textVoid, {HostArg::text(GameSettings::SOCIAL_PAGE_ID)}},
              }));
}

}  // namespace
}  // namespace nubo
