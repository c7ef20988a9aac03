// Which addresses the game may hand to the desktop's browser opener, and percent-encoding for the parts
// of an address the game fills in.
//
// Openable: an absolute http or https address with a host, at most 2048 characters of printable ASCII,
// with well-formed %XX escapes, no user part before the host, and none of the characters that a shell or
// a script in the opener's path could take as code (quotes, backquote, backslash, $ ; | < > ( ) { } ^ * !).
// The opener never runs through a shell; the second rule is a guard for the scripts it runs in turn.
#pragma once

#include <string>

namespace nubo {

class WebLink {
public:
    static bool isOpenable(const std::string& url, std::string* why = nullptr);
    // Every byte outside the unreserved A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex digits), whatever the
    // locale: a value encoded so can never add or change a query parameter.
    static std::string percentEncode(const std::string& text);
};

}  // namespace nubo
