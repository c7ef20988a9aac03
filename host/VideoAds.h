// Rewarded videos: whether one can play, playing it, and the gem the player gets for watching it.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "host/GemWallet.h"

namespace nubo {

class VideoAds {
public:
    // The game's instance.
    static VideoAds* system();

    VideoAds() = default;

    // The host's provider order code (1 to 3); logs "campaign %d".
    int getCampainOrvel();
    // Asks the host for the order once it has given a code above 0, then tries the providers in that
    // order; the first ready one is remembered for showVideoAds(). False for any other code.
    bool isVideoAdsExist();
    bool isVideoAdsUnityExist();
    bool isVideoAdsVungleExist();
    bool isVideoAdsChartBoostExist();
    bool isVideoOrvelUnity_Vungle_ChartboostExit();
    bool isVideoOrvelVungle_Unity_ChartboostExit();
    bool isVideoOrvelChartboost_Vungle_UnityExit();

    // Plays a video of the provider found ready by the last successful check; false when none was.
    bool showVideoAds();
    void showVideoAdsOrvelUnity();
    void showVideoAdsOrvelVungle();
    void showVideoAdsOrvelChartboost();

    // The host's reward callback: posts "EVENT_REWARD_WATCH_VIDEO" with the flag, then, when the video
    // was watched to the end, adds one gem, saves and tells the player. Observers of the notification
    // still see the old balance.
    void rewardWatchVideo(bool rewarded);
    // Where the reward gem goes; without one no gem is given and no message shown (logged).
    void setRewardWallet(std::shared_ptr<GemWallet> wallet);

    int getCampaign() const { return campaign; }
    int getVideoIdAvailable() const { return videoIdAvailable; }

    // The message shown for a reward of `gems`, in the language of `languageCode`.
    static std::string rewardText(const std::string& languageCode, int gems);

private:
    bool isProviderReady(int provider);
    // Remembers and reports the first provider of `order` with a video ready.
    bool pickFirstReady(std::initializer_list<int> order);

    int campaign = 0;          // provider order code from the host; 0 until it gave one above 0
    int videoIdAvailable = 0;  // 1 Unity, 2 Vungle, 3 Chartboost: the last provider found ready
    std::shared_ptr<GemWallet> wallet_;
};

}  // namespace nubo
