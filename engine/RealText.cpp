// Locale-free double <-> text.
#include "engine/RealText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

#if defined(__cpp_lib_to_chars)

std::string RealText::format(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::optional<double> RealText::parse(std::string_view text) {
    double d = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return d;
}

#else

std::string RealText::format(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    // The fewest significant digits that read back as the same value (17 always do).
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

std::optional<double> RealText::parse(std::string_view text) {
    // What from_chars takes: an optional '-', digits with an optional point, an optional exponent.
    if (text.empty() || text.size() > 400) return std::nullopt;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    }
    if (text[0] == '+') return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    double d = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || std::isinf(d)) return std::nullopt;
    return d;
}

#endif

}  // namespace engine
