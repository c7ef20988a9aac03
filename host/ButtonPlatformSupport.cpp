// The store, game-services and analytics calls out.
#include "host/ButtonPlatformSupport.h"

#include <cstdint>

#include "engine/Log.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/HostCalls.h"

namespace nubo {

// Turns each game request into one host call, built by HostCalls and sent through the current
// HostBridge. Nothing is stored between calls and no result comes back to the caller. Only
// achievements are checked first, against this fixed table of ids.
const std::array<const char*, 19> ButtonPlatformSupport::achievementIds = GameSettings::ACHIEVEMENT_IDS;

void ButtonPlatformSupport::showItuneApp(const std::string& link) {
    HostBridge::current()->callVoid(HostCalls::promoteClick(link));
}

void ButtonPlatformSupport::showStore() { HostBridge::current()->callVoid(HostCalls::downloadButton()); }

void ButtonPlatformSupport::showTwitter() { HostBridge::current()->callVoid(HostCalls::twitterButton()); }

void ButtonPlatformSupport::showAllLeatherBoard() { HostBridge::current()->callVoid(HostCalls::showAllLeatherBoard()); }

void ButtonPlatformSupport::submitScore(int score, const std::string& leaderboardId) {
    HostBridge::current()->callVoid(HostCalls::submitScore(static_cast<int64_t>(score), leaderboardId));
}

void ButtonPlatformSupport::unlockAchiement(int index) {
    // The array's own indexing checks nothing, so this test must come first: 18 is the last index
    // let through, while -1 and 19 are logged and dropped.
    if (index < 0 || static_cast<size_t>(index) >= achievementIds.size()) {
        engine::log("achievement index %d is out of range", index);
        return;
    }
    // The host receives the id text, never the index.
    HostBridge::current()->callVoid(HostCalls::unlockAchiement(achievementIds[static_cast<size_t>(index)]));
}

void ButtonPlatformSupport::trackScreen(const std::string& name) {
    HostBridge::current()->callVoid(HostCalls::trackScreenName(name));
}

void ButtonPlatformSupport::trackEvent(const std::string& event, const std::string& action) {
    // AdmobSystem also reports its interstitials through here.
    HostBridge::current()->callVoid(HostCalls::sentEvent(event, action));
}

}  // namespace nubo
