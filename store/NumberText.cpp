// Number <-> text conversions for the saved records.
#include "store/NumberText.h"

#include <cstdint>
#include <limits>

// Writes ints as decimal text and reads them back without throwing, whatever the text holds.
std::string NumberText::fromInt(int value) { return std::to_string(value); }

int NumberText::toInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // One past the largest int, so that "-2147483648" comes back exactly, while "2147483648" is
    // cut to 2147483647 below.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Capping after each digit also keeps the next multiplication by ten far inside 64 bits.
        if (magnitude > kLimit) magnitude = kLimit;  // saturate instead of overflowing
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
