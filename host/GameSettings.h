// The deployment settings: where the web gateway is, the social, game-services and store identities
// of the game. Fixed texts built into the game, except GATEWAY_BASE, which a tester or a player running
// the local gateway can point elsewhere.
#pragma once

#include <array>
#include <string>

#include "store/PlayMode.h"

namespace nubo {

class GameSettings {
public:
    // The web gateway's scheme and host (and port), without a trailing "/": request paths start with "/".
    static constexpr const char* DEFAULT_GATEWAY_BASE = "http://127.0.0.1:8320";
    // GATEWAY_BASE: the --gateway value when set, else $NUBO_GATEWAY when it is a valid address, else
    // DEFAULT_GATEWAY_BASE.
    static std::string GATEWAY_BASE();
    // The --gateway option. Takes an http or https address with a host and no query or fragment
    // (a trailing "/" is dropped); anything else is refused with false and a log line, and the
    // earlier value stays. An empty text clears the override.
    static bool setGatewayBase(const std::string& base);
    // The normalised form of a gateway address ("" when it is not one); shared by the option and the
    // environment.
    static std::string normaliseGatewayBase(const std::string& base);

    // The names the game gives the gateway's remote configuration.
    static constexpr const char* GAME_NAME = "NuboConnect";
    static constexpr const char* APP_NAME = "NuboConnect_android";
    static constexpr const char* PUBLISHER_NAME = "Orvel_Game";

    // The maker's page on the social network.
    static constexpr const char* SOCIAL_PAGE_ID = "nuboconnectgame";

    // Game-services leaderboards, one per play mode.
    static constexpr const char* LEADERBOARD_NORMAL = "NCLB00NORMAL000001";
    static constexpr const char* LEADERBOARD_ENDLESS = "NCLB00ENDLESS00002";
    // The leaderboard of a play mode: 0 normal, anything else endless (as the player record reads modes).
    static const char* leaderboardId(int playMode) { return playMode == kNormalMode ? LEADERBOARD_NORMAL : LEADERBOARD_ENDLESS; }

    // Game-services achievements, unlocked by index 0 to 18.
    static constexpr std::array<const char*, 19> ACHIEVEMENT_IDS = {
        "NCAC00000000000000", "NCAC00000000000001", "NCAC00000000000002", "NCAC00000000000003",
        "NCAC00000000000004", "NCAC00000000000005", "NCAC00000000000006", "NCAC00000000000007",
        "NCAC00000000000008", "NCAC00000000000009", "NCAC00000000000010", "NCAC00000000000011",
        "NCAC00000000000012", "NCAC00000000000013", "NCAC00000000000014", "NCAC00000000000015",
        "NCAC00000000000016", "NCAC00000000000017", "NCAC00000000000018",
    };

    // Pages the desktop host opens in the browser in place of the phone's store and social apps.
    static constexpr const char* STORE_PAGE_URL = "https://nubo-connect.example/rate";
    static constexpr const char* MORE_GAMES_URL = "https://nubo-connect.example/games";
    static constexpr const char* OTHER_NETWORK_URL = "https://nubo-connect.example/news";
    // Followed by the percent-encoded page id.
    static constexpr const char* SOCIAL_PAGE_URL_PREFIX = "https://nubo-connect.example/page/";
};

}  // namespace nubo
