// Decimal text of a double, whatever the process locale: the shortest text that reads back as the
// same value, and a reader that takes exactly such text (no leading space, no hex, no trailing bytes).
// std::to_chars and std::from_chars where the C++ library has them for floating point; elsewhere (the
// browser build's library) the C library's conversions, which know no locale there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class RealText {
public:
    static std::string format(double value);
    // The whole of `text` as a double; nullopt when it is not one (or out of range).
    static std::optional<double> parse(std::string_view text);
};

}  // namespace engine
