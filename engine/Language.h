// The current language code: two lower-case letters ("vi", "en"), from --lang when given, else from
// LC_ALL, LC_MESSAGES or LANG (the first that is set), else "en".
#pragma once

#include <string>

namespace engine {

class Language {
public:
    static std::string getCurrentLanguageCode();
    // Overrides the environment (--lang); an empty code goes back to the environment.
    static void setOverride(const std::string& code);
    // The code a locale string such as "vi_VN.UTF-8" names; "en" for "C", "POSIX" or empty.
    static std::string codeFromLocale(const std::string& locale);
};

}  // namespace engine
