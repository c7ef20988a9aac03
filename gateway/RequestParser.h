// Splits a request target into its path and named query values, decoding each exactly once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nubo::gateway {

// What a target holds once it passed every rule below; `reason` is set only when it did not.
struct ParsedRequest {
    bool ok = false;
    std::string reason;  // short, fixed text safe to send back (never echoes the input)
    std::string path;    // percent-decoded once
    std::vector<std::pair<std::string, std::string>> params;  // decoded names and values, in target order

    // The value of parameter `name`, or nullptr when the target has none.
    const std::string* find(std::string_view name) const;
};

// The rules a target must pass. Every decoded path, name and value must be valid UTF-8 without
// control characters; '%' must be followed by two hex digits; '+' in the query stands for a space; a
// name may appear only once; empty pieces between '&' are skipped.
class RequestParser {
public:
    static constexpr std::size_t maxTargetBytes = 2048;
    static constexpr std::size_t maxParams = 16;
    static constexpr std::size_t maxNameBytes = 32;
    static constexpr std::size_t maxValueBytes = 512;

    static ParsedRequest parse(std::string_view target);

    // Decodes `in` once into `out`; false on a bad escape. `plusIsSpace` for query pieces only.
    static bool percentDecode(std::string_view in, bool plusIsSpace, std::string& out);
    // True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
    static bool isUtf8(std::string_view s);
    // True when `s` holds a C0 control character or DEL.
    static bool hasControl(std::string_view s);
};

}  // namespace nubo::gateway
