// UTF-8 to and from UTF-16, for handing text to a Java host as real strings rather than JNI's modified
// UTF-8 (which has no four-byte sequences and no plain NUL). Ill-formed input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace nubo {

class Utf16 {
public:
    static std::u16string fromUtf8(std::string_view text);
    static std::string toUtf8(std::u16string_view text);
};

}  // namespace nubo
