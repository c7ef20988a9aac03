// The gateway's request forms and the secret rule.
#include "online/GatewayApi.h"

#include <cctype>

#include "host/GameSettings.h"
#include "host/WebLink.h"

namespace nubo {

namespace {

namespace names = gateway::names;

// The path and query of one api request up to its first own parameter.
std::string apiForm(std::string_view api) {
    // Ends without a separator, so every parameter a caller adds starts with "&".
    std::string form(names::apiPath);
    form += "?api=";
    form += api;
    return form;
}

// Keeps a value from breaking the query: an "&" or "=" inside a name would otherwise start a
// parameter of its own.
std::string enc(const std::string& value) { return WebLink::percentEncode(value); }

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above
    // 0x7F.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host part of an http(s) base: between "://" and the first "/" after it, port cut off.
std::string hostOf(const std::string& base, size_t schemeEnd) {
    std::string rest = base.substr(schemeEnd);
    rest = rest.substr(0, rest.find('/'));
    // An IPv6 host holds colons itself, so it is taken from its brackets before the port is cut:
    // "[::1]:8080" gives "::1". Without the closing bracket the host is "", which mayCarrySecret()
    // refuses.
    if (rest.size() > 1 && rest.front() == '[') {
        size_t close = rest.find(']');
        return close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find(':'));
}

bool isLoopbackV4(const std::string& host) {
    // Four decimal parts, the first 127.
    int parts = 0;
    size_t i = 0;
    std::string first;
    // Runs up to and including size(), so that a trailing dot shows as an empty part: "127.0.0."
    // is refused on its fourth part, and an empty host on its first.
    while (i <= host.size()) {
        size_t dot = host.find('.', i);
        std::string part = host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        // This and the digit check must come before std::stoi, which throws on text without a
        // number or on one too large for int.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        if (std::stoi(part) > 255) return false;
        if (parts == 0) first = part;
        ++parts;
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return parts == 4 && first == "127";
}

}  // namespace

std::string GatewayApi::highScoreSet(const std::string& gameId, const std::string& username, int score,
                                     const std::string& userToken) {
    return apiForm(names::apiScoreSet) + "&gameID=" + enc(gameId) + "&username=" + enc(username) +
           "&time=1366338649&score=" + std::to_string(score) + "&user_token=" + enc(userToken);
}

std::string GatewayApi::highScoreGet(const std::string& gameId) {
    // Limit and page are fixed, so list requests differ by gameID alone.
    return apiForm(names::apiScoreGet) + "&gameID=" + enc(gameId) + "&limit=100&page=1";
}

std::string GatewayApi::replaySet(const std::string& gameId, const std::string& username, int score,
                                  const std::string& userToken) {
    return apiForm(names::apiReplaySet) + "&gameID=" + enc(gameId) + "&username=" + enc(username) +
           "&user_token=" + enc(userToken) + "&score=" + std::to_string(score);
}

std::string GatewayApi::userGetRandom() { return apiForm(names::apiRandomUser); }

std::string GatewayApi::userSynch(const std::string& userRandom, const std::string& username,
                                  const std::string& password, const std::string& gameId,
                                  const std::string& userToken) {
    // The password is encoded apart from the rest, so only `secret` and the finished form hold it
    // here. The first is wiped below; the second is the caller's to wipe.
    std::string head = apiForm(names::apiUserSync) + "&user_random=" + enc(userRandom) + "&username=" +
                       enc(username) + "&password=";
    std::string tail = "&gameID=" + enc(gameId) + "&user_token=" + enc(userToken);
    std::string secret = enc(password);
    // One allocation up front: a growing text would leave copies of the password in freed memory.
    std::string form;
    form.reserve(head.size() + secret.size() + tail.size());
    form += head;
    form += secret;
    form += tail;
    wipe(secret);
    return form;
}

std::string GatewayApi::serverTime() { return apiForm(names::apiServerTime); }

std::string GatewayApi::adsGet(const std::string& appName) { return apiForm(names::apiAds) + "&app_name=" + enc(appName); }

std::string GatewayApi::promotionsGet(const std::string& gameName, const std::string& platform,
                                      const std::string& publisher) {
    return apiForm(names::apiPromotions) + "&game_name=" + enc(gameName) + "&platform=" + enc(platform) +
           "&publisher=" + enc(publisher);
}

std::string GatewayApi::picture(const std::string& folder, const std::string& fileName) {
    // The folder goes in as it is, because encoding would turn its slash into %2F; only the file
    // name is encoded.
    return std::string(names::picturePrefix) + folder + enc(fileName);
}

std::string GatewayApi::url(const std::string& pathAndQuery) { return GameSettings::GATEWAY_BASE() + pathAndQuery; }

bool GatewayApi::mayCarrySecret(const std::string& base) {
    const std::string text = lower(base);
    if (text.rfind("https://", 0) == 0) return !hostOf(text, 8).empty();
    if (text.rfind("http://", 0) != 0) return false;
    const std::string host = hostOf(text, 7);
    return host == "localhost" || host == "::1" || isLoopbackV4(host);
}

void GatewayApi::wipe(std::string& text) {
    // Writes through volatile cannot be dropped by the optimiser, though the text is never read
    // again. They come before clear(), while size() still covers the secret.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

}  // namespace nubo
