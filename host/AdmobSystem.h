// Banner and interstitial ads: the host shows them, the game decides when.
#pragma once

namespace nubo {

class AdmobSystem {
public:
    // The game's instance, made (and initialised) on first use.
    static AdmobSystem* system();

    // A fresh instance, initialised; it asks the current host for the banner height at once.
    AdmobSystem();

    // Counters and flags to 0, dpi to 1.0, then caculateDpi().
    void initSystem();
    // dpi = the host's banner height for 32 units / 32.
    void caculateDpi();
    // The banner height in pixels: dpi × 32 (0 when the host shows no banner).
    float getHeightSmartBanner() const;

    // Asks for a banner at `position` unless one was already asked for there.
    void showAdmob(int position);
    // Hides the banner the game asked for; nothing when none was.
    void hideAdmob();
    // Shows an interstitial every `turns` calls (every call for 0 or 1), with its tracking event.
    void showInterstitialAdWithTurn(int turns);

    int getBannerPosition() const { return bannerPosition; }
    bool isBannerShown() const { return bannerShown; }
    int getTurnCounter() const { return turnCounter; }
    float getDpi() const { return dpi; }

private:
    int bannerPosition = 0;    // the position code last sent to the host
    bool bannerShown = false;  // what the game asked for; the host may not have shown one
    int turnCounter = 0;       // calls of showInterstitialAdWithTurn since the last interstitial
    float dpi = 1.0f;          // banner pixels per banner unit
};

}  // namespace nubo
