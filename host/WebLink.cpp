// The link rule.
#include "host/WebLink.h"

#include <cctype>
#include <cstring>

namespace nubo {

namespace {

// Decides whether an address may be opened, and encodes text for use inside one. isOpenable()
// stops at the first rule that fails and gives its reason through why, which may be null and is
// left untouched on success. percentEncode() works on its own, and its output passes the character
// and escape checks.
constexpr size_t kMaxLength = 2048;
constexpr const char* kRefused = "\"'`\\$;|<>(){}^*!";

bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// The prefix must be given in lower case, because only the text is folded.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool WebLink::isOpenable(const std::string& url, std::string* why) {
    if (url.empty()) return refuse(why, "empty");
    if (url.size() > kMaxLength) return refuse(why, "too long");
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else {
        return refuse(why, "not an http or https address");
    }
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Has to come before strchr(), which would match a NUL with the end of kRefused and so
        // report the wrong reason.
        if (c <= 0x20 || c >= 0x7F) return refuse(why, "space, control or non-ASCII character");
        if (std::strchr(kRefused, c)) return refuse(why, "character a shell could read as code");
        // The length is tested first so that both digits exist before they are read: "%4" at the
        // end of the address is refused there.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))) {
            return refuse(why, "bad %-escape");
        }
    }
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (authority.empty() || authority.front() == ':') return refuse(why, "no host");
    if (authority.find('@') != std::string::npos) return refuse(why, "user part before the host");
    return true;
}

std::string WebLink::percentEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Spelled out rather than isalnum(), which a locale could widen to bytes above 0x7F.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            // The unsigned byte keeps both indexes within 0 to 15: 0xC3 gives "%C3". A '%' in the
            // text becomes "%25", so text that is already encoded gets encoded again.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace nubo
