// GATEWAY_BASE and its overrides.
#include "host/GameSettings.h"

#include <cctype>
#include <cstdlib>

#include "engine/Log.h"

namespace nubo {

namespace {

// Decides the gateway address that request paths are appended to. The option and the environment
// variable pass through the same normalising step, and only the option's result is stored, in this
// slot, where an empty text means no override. The environment is read again on each call that
// finds no override.
std::string& overrideSlot() {
    static std::string base;
    return base;
}

// `prefix` must be in lower case, as only the characters of `text` are lowered.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Letters, digits and the few marks of a host, an IPv6 literal, a port and a path prefix.
bool isGatewayChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' ||
           c == '/' || c == '[' || c == ']' || c == '~' || c == '%';
}

}  // namespace

std::string GameSettings::normaliseGatewayBase(const std::string& base) {
    size_t schemeEnd = 0;
    if (startsWithNoCase(base, "http://")) {
        schemeEnd = 7;
    } else if (startsWithNoCase(base, "https://")) {
        schemeEnd = 8;
    } else {
        return {};
    }
    std::string text = base;
    while (text.size() > schemeEnd && text.back() == '/') text.pop_back();
    if (text.size() == schemeEnd || text[schemeEnd] == '/' || text[schemeEnd] == ':') return {};
    for (char c : text) {
        // '?', '#', '@' and spaces are not in the set, so a query, fragment or user name refuses
        // the whole address.
        if (!isGatewayChar(c)) return {};
    }
    return text;
}

std::string GameSettings::GATEWAY_BASE() {
    if (!overrideSlot().empty()) return overrideSlot();
    if (const char* env = std::getenv("NUBO_GATEWAY"); env && *env) {
        std::string base = normaliseGatewayBase(env);
        if (!base.empty()) return base;
        engine::log("NUBO_GATEWAY is not an http or https address; using %s", DEFAULT_GATEWAY_BASE);
    }
    return DEFAULT_GATEWAY_BASE;
}

bool GameSettings::setGatewayBase(const std::string& base) {
    if (base.empty()) {
        overrideSlot().clear();
        return true;
    }
    std::string normalised = normaliseGatewayBase(base);
    // Returns before the slot is touched, so the earlier override stays.
    if (normalised.empty()) {
        engine::log("gateway address refused (not an http or https address): %s", base.c_str());
        return false;
    }
    overrideSlot() = normalised;
    return true;
}

}  // namespace nubo
