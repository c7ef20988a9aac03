/*
 * Converts between UTF-8 bytes and code points. decode walks the text through decodeOne, which
 * checks a whole sequence before yielding a letter, and steps over bytes that fail; encode builds
 * its result through append. Letters are single code points, so a combining mark counts
 * separately.
 */
#include "engine/Utf8.h"

namespace engine::utf8 {

namespace {
// Decodes one sequence at text[i]; returns its length, 0 when malformed (letter untouched).
size_t decodeOne(const std::string& text, size_t i, char32_t& letter) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Checked before the loop, so the continuation bytes read there lie inside the text.
    if (len == 0 || i + len > text.size()) return 0;
    char32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 80 A2 starts as 2, becomes 0x80, then 0x2022.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 minimum for two bytes.
    static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    letter = cp;
    return len;
}
}  // namespace

std::u32string decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t len = decodeOne(text, i, cp);
        if (len == 0) {
            // Skips one byte, not the length the lead announced, so in E2 41 the letter "A"
            // survives.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Expects a valid code point, such as decode yields; the range is not checked here.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(const std::u32string& letters) {
    std::string out;
    for (char32_t cp : letters) append(out, cp);
    return out;
}

size_t length(const std::string& text) { return decode(text).size(); }

bool isCombiningMark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

}  // namespace engine::utf8
