/*
 * Picks the language code by taking an override first, then the first non-empty locale variable,
 * then English.
 */
#include "engine/Language.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {
std::string& overrideSlot() {
    static std::string code;
    return code;
}
}  // namespace

std::string Language::codeFromLocale(const std::string& locale) {
    if (locale.size() < 2 || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX") return "en";
    // The casts matter: isalpha and tolower are undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(locale[0])) || !std::isalpha(static_cast<unsigned char>(locale[1]))) {
        return "en";
    }
    std::string code;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0])));
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1])));
    return code;
}

std::string Language::getCurrentLanguageCode() {
    if (!overrideSlot().empty()) return overrideSlot();
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable counts as unset, while the first non-empty one settles the answer:
        // LC_ALL=C gives "en" even when LANG names Vietnamese.
        if (const char* v = std::getenv(var); v && *v) return codeFromLocale(v);
    }
    return "en";
}

void Language::setOverride(const std::string& code) { overrideSlot() = code; }

}  // namespace engine
