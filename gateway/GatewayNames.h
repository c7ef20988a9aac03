// The names a game client and the gateway agree on: request paths, api values and score lists.
#pragma once

#include <string_view>

namespace nubo::gateway::names {

// Every api request goes to this path; the picture files live under the two folders after it.
inline constexpr std::string_view apiPath = "/api/gateway.php";
inline constexpr std::string_view picturePrefix = "/lenvay/Quangcao/";
inline constexpr std::string_view healthPath = "/healthz";

inline constexpr std::string_view apiScoreSet = "SHighScore.set";
inline constexpr std::string_view apiScoreGet = "SHighScore.get";
inline constexpr std::string_view apiRandomUser = "SUser.getrandom";
inline constexpr std::string_view apiUserSync = "SUser.synch";
inline constexpr std::string_view apiServerTime = "SDailyReward.getCurrentTimeInSeconds";
inline constexpr std::string_view apiAds = "SAds.get";
inline constexpr std::string_view apiPromotions = "SQuangCao.get";

// The two score lists: normal mode and endless mode.
inline constexpr std::string_view gameNormal = "NuboNewNormal";
inline constexpr std::string_view gameEndless = "NuboNewEndless";

inline bool isScoreGame(std::string_view id) { return id == gameNormal || id == gameEndless; }

}  // namespace nubo::gateway::names
