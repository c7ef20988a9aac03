/*
 * Checks the conversion between UTF-8 and UTF-16 both ways, for valid text and for broken input.
 */
#include <gtest/gtest.h>

#include "host/Utf16.h"

namespace nubo {
namespace {

using namespace std::string_literals;

TEST(Utf16Test, WellFormedTextRoundTrips) {
    const std::string texts[] = {
        "",
        "Reward 1 gems for watch video ads ",
        "Bạn được tặng  1 gems ",
        "emoji \xF0\x9F\x98\x80 end",  // outside the BMP: a surrogate pair
        "nul\0inside"s,
        "\xEF\xBF\xBF",  // U+FFFF
    };
    for (const std::string& t : texts) {
        EXPECT_EQ(Utf16::toUtf8(Utf16::fromUtf8(t)), t) << t;
    }
    // U+1F600 minus 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(Utf16::fromUtf8("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
    EXPECT_EQ(Utf16::fromUtf8("\xE1\xBA\xA1"), u"\x1EA1");  // "ạ"
}

TEST(Utf16Test, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The broken bytes become one U+FFFD each, so E1 BA without its third byte gives two, not one.
    // The split literals keep `b` from being read as part of the hex escape.
    const Case cases[] = {
        {"a\xFF" "b", u"a\xFFFD" "b"},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},          // overlong '/'
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
        {"\xE1\xBA", u"\xFFFD\xFFFD"},          // cut short
        {"\x80", u"\xFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16::fromUtf8(c.utf8), c.utf16);
    }
    EXPECT_EQ(Utf16::toUtf8(u"a\xD800"), "a\xEF\xBF\xBD");        // lone high surrogate
    EXPECT_EQ(Utf16::toUtf8(u"\xDC00x"), "\xEF\xBF\xBDx");        // lone low surrogate
}

}  // namespace
}  // namespace nubo
