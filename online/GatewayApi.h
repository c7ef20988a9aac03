// The web gateway's request forms, in one place: every path and query the game sends, with each value
// percent-encoded, and the rule for which gateways may be sent a secret.
//
// The forms give path and query only; url() puts GATEWAY_BASE in front. Nothing here sends anything.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/GatewayNames.h"
#include "store/PlayMode.h"

namespace nubo {

class GatewayApi {
public:
    // "NuboNewNormal" for kNormalMode, "NuboNewEndless" for any other play mode.
    static std::string gameId(int mode) {
        return std::string(mode != kNormalMode ? gateway::names::gameEndless : gateway::names::gameNormal);
    }

    // "NuboDaily-<day>": the daily challenge's list of that day (days since 1970-01-01, UTC).
    static std::string dailyGameId(int64_t day) { return gateway::names::dailyGame(day); }
    // The day (days since 1970-01-01, UTC) of a time in whole seconds: the daily challenge's calendar.
    static int64_t dayOf(int64_t seconds) {
        constexpr int64_t kSecondsPerDay = 86400;
        return seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
    }

    // Both forms below carry the account's token as "user_token" (after the design's parameters, so a
    // gateway that does not know it reads the rest as before): wipe the texts once sent.
    static std::string highScoreSet(const std::string& gameId, const std::string& username, int score,
                                    const std::string& userToken);
    static std::string highScoreGet(const std::string& gameId);
    // The replay request's path and query (its body is the replay file), with the account's token: wipe
    // the text once sent.
    static std::string replaySet(const std::string& gameId, const std::string& username, int score,
                                 const std::string& userToken);
    static std::string userGetRandom();
    // Carries the password in its query: send it only where mayCarrySecret() allows, and wipe the text.
    // `userToken` is the random account's ("" when there is none to link).
    static std::string userSynch(const std::string& userRandom, const std::string& username,
                                 const std::string& password, const std::string& gameId,
                                 const std::string& userToken);
    static std::string serverTime();
    static std::string adsGet(const std::string& appName);
    static std::string promotionsGet(const std::string& gameName, const std::string& platform,
                                     const std::string& publisher);
    // "/lenvay/Quangcao/" + "hd/" or "sd/" + the file name.
    static std::string picture(const std::string& folder, const std::string& fileName);
    // "hd/" when the content scale factor is exactly 1.0, "sd/" otherwise.
    static const char* pictureFolder(float contentScaleFactor) { return contentScaleFactor == 1.0f ? "hd/" : "sd/"; }

    // GATEWAY_BASE followed by a form.
    static std::string url(const std::string& pathAndQuery);

    // A query may carry a secret to this base only over https, or over http to a loopback host
    // (127.0.0.0/8, ::1, localhost), where nothing crosses the network.
    static bool mayCarrySecret(const std::string& base);

    // Overwrites the text's bytes before it is cleared, so a copy of a secret does not linger in freed
    // memory.
    static void wipe(std::string& text);
};

}  // namespace nubo
