// The names the game and the gateway agree on: request paths, api values and score lists.
//
// Header-only and standard library only, so the game's online services and the gateway program both
// spell every name from here without either linking the other's code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
// The one request with a body: a POST whose body is a recorded run (docs/replays.md).
inline constexpr std::string_view apiReplaySet = "SReplay.set";

// The two score lists: normal mode and endless mode.
inline constexpr std::string_view gameNormal = "NuboNewNormal";
inline constexpr std::string_view gameEndless = "NuboNewEndless";

inline constexpr bool isScoreGame(std::string_view id) { return id == gameNormal || id == gameEndless; }

// The daily challenge has a list per day (UTC): the prefix, then the day as days since 1970-01-01 in
// plain decimal, "NuboDaily-20448".
inline constexpr std::string_view gameDailyPrefix = "NuboDaily-";

inline std::string dailyGame(std::int64_t day) { return std::string(gameDailyPrefix) + std::to_string(day); }

// The day a daily list's gameID names; nothing for any other id. Only the form dailyGame writes is
// taken (digits only, no sign, no leading zero), so one day has exactly one list.
inline std::optional<std::int64_t> dailyGameDay(std::string_view id) {
    if (!id.starts_with(gameDailyPrefix)) return std::nullopt;
    const std::string_view digits = id.substr(gameDailyPrefix.size());
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    std::int64_t day = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        day = day * 10 + (digit - '0');
    }
    return day;
}

inline bool isDailyGame(std::string_view id) { return dailyGameDay(id).has_value(); }

}  // namespace nubo::gateway::names
