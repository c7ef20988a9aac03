// Store pages, promotion links, achievements, leaderboards and analytics, handed to the host.
#pragma once

#include <array>
#include <string>

namespace nubo {

class ButtonPlatformSupport {
public:
    // The game-services achievement ids, by index.
    static const std::array<const char*, 19> achievementIds;

    // A promotion link (another game's store page).
    static void showItuneApp(const std::string& link);
    // The maker's "more games" page.
    static void showStore();
    // The maker's page on the other social network.
    static void showTwitter();
    static void showAllLeatherBoard();
    // The score goes to the host as a 64-bit integer.
    static void submitScore(int score, const std::string& leaderboardId);
    // Unlocks achievementIds[index]; an index outside 0 to 18 does nothing.
    static void unlockAchiement(int index);
    static void trackScreen(const std::string& name);
    static void trackEvent(const std::string& event, const std::string& action);
};

}  // namespace nubo
