// Banner requests, the banner height and the interstitial turns.
#include "host/AdmobSystem.h"

#include "host/ButtonPlatformSupport.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"

namespace nubo {

namespace {
// Remembers which banner the game last asked for and how many interstitial turns have passed, and
// calls the host only when that state calls for it. The banner height is asked once at
// initialisation and kept as a ratio to these units.
constexpr int kBannerUnits = 32;
}  // namespace

AdmobSystem* AdmobSystem::system() {
    static AdmobSystem instance;
    return &instance;
}

AdmobSystem::AdmobSystem() { initSystem(); }

void AdmobSystem::initSystem() {
    bannerPosition = 0;
    bannerShown = false;
    turnCounter = 0;
    dpi = 1.0f;
    caculateDpi();
}

void AdmobSystem::caculateDpi() {
    int pixels = HostBridge::current()->callInt(HostCalls::getMaxHeightAdsBanner(kBannerUnits));
    // The cast comes before the division to keep the fraction: 50 pixels give 1.5625, not 1.
    dpi = static_cast<float>(pixels) / kBannerUnits;
}

float AdmobSystem::getHeightSmartBanner() const { return dpi * kBannerUnits; }

void AdmobSystem::showAdmob(int position) {
    // A new position goes to the host even while a banner is shown.
    if (bannerShown && position == bannerPosition) return;
    bannerPosition = position;
    bannerShown = true;
    HostBridge::current()->callVoid(HostCalls::showAds(position));
}

void AdmobSystem::hideAdmob() {
    if (!bannerShown) return;
    bannerShown = false;
    HostBridge::current()->callVoid(HostCalls::hideAds());
}

void AdmobSystem::showInterstitialAdWithTurn(int turns) {
    // For 3 turns the counter goes 0, 1, 2, and the third call shows the ad.
    if (turnCounter + 1 >= turns) {
        turnCounter = 0;
        HostBridge::current()->callBool(HostCalls::showInterstitials());
        ButtonPlatformSupport::trackEvent("total play Android", "Click  Android");
    } else {
        ++turnCounter;
    }
}

}  // namespace nubo
