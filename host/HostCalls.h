// Every call out to the host application layer, by class path, method name and JNI signature, in one
// place: the host side must offer exactly these static methods.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostCall.h"

namespace nubo {

class HostCalls {
public:
    // Host classes, dotted.
    static constexpr const char* ADS_MANAGER = "vn.dunvaro.libs.startapp.MyAdsManager";
    static constexpr const char* VIDEO_ADS_MANAGER = "vn.dunvaro.libs.MyVideoAdsManager";
    static constexpr const char* GOOGLE_PLAY_MANAGER = "vn.dunvaro.libs.googleplayservice.GooglePlayManager";
    static constexpr const char* FACEBOOK_HELPER = "com.social.MyFacebookHelper";
    // The classes whose paths are ours: the button bridge (store, rate, other network, login, promotion
    // links), the ad-event class (ignored ad callbacks) and the host activity (analytics).
    static constexpr const char* BUTTON_BRIDGE = "nubo.connect.host.ButtonBridge";
    static constexpr const char* AD_EVENTS = "nubo.connect.host.AdEvents";
    static constexpr const char* HOST_ACTIVITY = "nubo.connect.host.GameActivity";

    // Banner and interstitial ads.
    static HostCall showAds(int32_t position);            // "(I)V"
    static HostCall hideAds();                            // "()V"
    static HostCall showInterstitials();                  // "()Z", the answer is not used
    static HostCall getMaxHeightAdsBanner(int32_t units);  // "(I)I", the banner height in pixels
    static HostCall resetAdsNetworkId(const std::string& key, const std::string& value);

    // Rewarded video.
    static HostCall isVideoExist();          // "()Z"
    static HostCall showVideoAds();          // "()Z", the answer is not used
    static HostCall getVideoCampainOrvel();  // "()I", provider order 1 to 3

    // The button bridge.
    static HostCall loginButton();
    static HostCall rateButton();
    static HostCall twitterButton();
    static HostCall downloadButton();
    static HostCall promoteClick(const std::string& link);

    // Game services.
    static HostCall unlockAchiement(const std::string& achievementId);
    static HostCall showAllLeatherBoard();
    static HostCall submitScore(int64_t score, const std::string& leaderboardId);  // "(JLjava/lang/String;)V"

    // Social network.
    static HostCall jniShare(const std::string& text);
    static HostCall showFanpage(const std::string& pageId);

    // Analytics, on the host activity.
    static HostCall trackScreenName(const std::string& name);
    static HostCall sentEvent(const std::string& event, const std::string& action);
};

}  // namespace nubo
