// Provider orders, playing a video and the reward gem.
#include "host/VideoAds.h"

#include <cstdio>

#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/NotificationCenter.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"
#include "host/UserDataWallet.h"

namespace nubo {

namespace {
// Finds a provider with a video ready, starts the video and hands out the reward.
// isVideoAdsExist() turns the host's code into an order of providers, and pickFirstReady() stores
// the first ready one in videoIdAvailable, using these enum values. showVideoAds() acts on that
// stored value, so a check has to succeed before it can start anything. The reward comes in
// separately through rewardWatchVideo(), which does not look at the selection.
enum Provider { kNone = 0, kUnity = 1, kVungle = 2, kChartboost = 3 };
constexpr int kRewardGems = 1;
}  // namespace

VideoAds* VideoAds::system() {
    // Built on the first call. The wallet is set inside the initialiser, so no caller gets this
    // instance before it has one.
    static VideoAds* instance = [] {
        auto* v = new VideoAds();
        v->setRewardWallet(std::make_shared<UserDataWallet>());
        return v;
    }();
    return instance;
}

int VideoAds::getCampainOrvel() {
    int code = HostBridge::current()->callInt(HostCalls::getVideoCampainOrvel());
    engine::logDebug("campaign %d", code);
    return code;
}

bool VideoAds::isVideoAdsExist() {
    // A code above 0 is kept for the life of the object, while 0 or less is asked for again on the
    // next check. A code such as 4 is kept too and gives false each time.
    if (campaign <= 0) campaign = getCampainOrvel();
    switch (campaign) {
        case 1: return isVideoOrvelUnity_Vungle_ChartboostExit();
        case 2: return isVideoOrvelVungle_Unity_ChartboostExit();
        case 3: return isVideoOrvelChartboost_Vungle_UnityExit();
        default: return false;
    }
}

bool VideoAds::isVideoAdsUnityExist() { return HostBridge::current()->callBool(HostCalls::isVideoExist()); }

// The host layer has no Vungle or Chartboost videos.
bool VideoAds::isVideoAdsVungleExist() { return false; }
bool VideoAds::isVideoAdsChartBoostExist() { return false; }

bool VideoAds::isProviderReady(int provider) {
    switch (provider) {
        case kUnity: return isVideoAdsUnityExist();
        case kVungle: return isVideoAdsVungleExist();
        case kChartboost: return isVideoAdsChartBoostExist();
        default: return false;
    }
}

bool VideoAds::pickFirstReady(std::initializer_list<int> order) {
    for (int provider : order) {
        if (isProviderReady(provider)) {
            // Written only on success: a later check that finds nothing ready leaves the earlier
            // provider selected.
            videoIdAvailable = provider;
            return true;
        }
    }
    return false;
}

bool VideoAds::isVideoOrvelUnity_Vungle_ChartboostExit() {
    if (!pickFirstReady({kUnity, kVungle, kChartboost})) return false;
    if (videoIdAvailable == kUnity) engine::logDebug("-----------unity ads ready");
    return true;
}

// With the Vungle and Chartboost checks fixed at false, this order passes over Vungle and comes
// down to whether Unity is ready, as the other two do.
bool VideoAds::isVideoOrvelVungle_Unity_ChartboostExit() { return pickFirstReady({kVungle, kUnity, kChartboost}); }

bool VideoAds::isVideoOrvelChartboost_Vungle_UnityExit() { return pickFirstReady({kChartboost, kVungle, kUnity}); }

bool VideoAds::showVideoAds() {
    engine::logDebug("-----------videoIdAvailable %d", videoIdAvailable);
    switch (videoIdAvailable) {
        case kUnity: showVideoAdsOrvelUnity(); return true;
        case kVungle: showVideoAdsOrvelVungle(); return true;
        case kChartboost: showVideoAdsOrvelChartboost(); return true;
        default: return false;
    }
}

void VideoAds::showVideoAdsOrvelUnity() { HostBridge::current()->callBool(HostCalls::showVideoAds()); }
void VideoAds::showVideoAdsOrvelVungle() {}
void VideoAds::showVideoAdsOrvelChartboost() {}

void VideoAds::rewardWatchVideo(bool rewarded) {
    // Posted ahead of the early return, so observers hear of an unfinished video as well.
    engine::NotificationCenter::getInstance().postNotification("EVENT_REWARD_WATCH_VIDEO", engine::Value(rewarded));
    if (!rewarded) return;
    if (!wallet_) {
        // Telling the player about a gem that was not given would be worse than saying nothing.
        engine::log("video reward: no gem wallet, the gem is not given");
        return;
    }
    // The balance is read only now, after the notification, and must be set before save() for the
    // new gem to be part of what is saved.
    wallet_->setLive(wallet_->getLive() + kRewardGems);
    wallet_->save();
    engine::MessageBox::show(rewardText(engine::Language::getCurrentLanguageCode(), kRewardGems), "Reward");
}

void VideoAds::setRewardWallet(std::shared_ptr<GemWallet> wallet) { wallet_ = std::move(wallet); }

std::string VideoAds::rewardText(const std::string& languageCode, int gems) {
    // Both formats must take exactly one int, since gems is the only argument passed. Any code
    // other than "vi" gets the English text, and snprintf() cuts the result at 127 bytes.
    const char* format = languageCode == "vi" ? "Bạn được tặng  %d gems " : "Reward %d gems for watch video ads ";
    char text[128];
    std::snprintf(text, sizeof text, format, gems);
    return text;
}

}  // namespace nubo
