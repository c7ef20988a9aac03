/*
 * Pins down which addresses may be opened as web links and how text is escaped for use inside one,
 * with a table of single verdicts for the first and exact expected strings for the second.
 */
#include <gtest/gtest.h>

#include "host/WebLink.h"

namespace nubo {
namespace {

using namespace std::string_literals;

TEST(WebLinkTest, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        std::string url;
        bool openable;
    };
    // The refused rows cover other schemes, an empty host, user info before the host, characters a
    // shell would interpret, raw control or non-ASCII bytes, and a percent sign without two hex
    // digits. The row with \0 needs its s suffix: a plain literal would end at the NUL and become
    // an openable address. The last row is 2118 characters long.
    const Case cases[] = {
        {"http://nubo-connect.example/", true},
        {"https://nubo-connect.example", true},
        {"HTTPS://Nubo-Connect.example/Games", true},
        {"https://store.example/app?id=nubo.connect&hl=vi#top", true},
        {"https://[::1]:8443/a%20b", true},
        {"https://a.example/~name/x-y_z.html", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"-flag", false},
        {"--help https://a.example/", false},
        {"ftp://a.example/", false},
        {"mailto:a@example.org", false},
        {"http:/a.example", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://user@evil.example/", false},
        {"https://a.example/x;rm -rf", false},
        {"https://a.example/$(id)", false},
        {"https://a.example/`id`", false},
        {"https://a.example/a|b", false},
        {"https://a.example/a'b", false},
        {"https://a.example/a\"b", false},
        {"https://a.example/a\\b", false},
        {"https://a.example/a>b", false},
        {"https://a.example/a b", false},
        {"https://a.example/a\nb", false},
        {"https://a.example/a\0b"s, false},
        {"https://a.example/\xC3\xA9", false},
        {"https://a.example/%zz", false},
        {"https://a.example/%4", false},
        {"https://a.example/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases) {
        std::string why;
        // The reason is fresh for each row, so a mismatch cannot print one left by an earlier
        // address.
        EXPECT_EQ(WebLink::isOpenable(c.url, &why), c.openable) << c.url << " (" << why << ")";
    }
}

TEST(WebLinkTest, PercentEncodeLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(WebLink::percentEncode("nuboconnectgame"), "nuboconnectgame");
    EXPECT_EQ(WebLink::percentEncode("a b/c?d&e"), "a%20b%2Fc%3Fd%26e");
    // Escaping works on bytes, so the two-byte character gives two escapes.
    EXPECT_EQ(WebLink::percentEncode("\xC3\xA9-._~"), "%C3%A9-._~");
}

}  // namespace
}  // namespace nubo
