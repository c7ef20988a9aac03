// The request parser: query splitting, decoding once, and the rules a target must pass.
#include "gateway/RequestParser.h"

#include <gtest/gtest.h>

using nubo::gateway::RequestParser;

TEST(RequestParserTest, SplitsAndDecodesOnce) {
    // The five parameters are api, username, password, x and y: the empty piece between the two
    // "&" counts for nothing, and "y" without "=" is a parameter with an empty value. In a query
    // "+" decodes to a space.
    auto r = RequestParser::parse("/api/gateway.php?api=SUser.synch&username=J%C3%BCrgen+K&password=a%2526b&x=&&y");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.path, "/api/gateway.php");
    ASSERT_EQ(r.params.size(), 5u);
    EXPECT_EQ(*r.find("api"), "SUser.synch");
    EXPECT_EQ(*r.find("username"), "J\xC3\xBCrgen K");
    EXPECT_EQ(*r.find("password"), "a%26b");  // decoded once: "%25" gives "%", the "26" stays
    EXPECT_EQ(*r.find("x"), "");
    EXPECT_EQ(*r.find("y"), "");
    // A null pointer means the parameter was not sent, which keeps it apart from one sent empty,
    // such as x above.
    EXPECT_EQ(r.find("missing"), nullptr);
}

TEST(RequestParserTest, PathIsDecodedOnceAndPlusStaysInPaths) {
    auto r = RequestParser::parse("/lenvay/Quangcao/hd/a+b%2Fc%252e");
    ASSERT_TRUE(r.ok);
    // "%2F" has become an ordinary slash, so the decoded path no longer tells it from one that was
    // sent plain. "%252e" gives "%2e" and is not decoded on to a dot.
    EXPECT_EQ(r.path, "/lenvay/Quangcao/hd/a+b/c%2e");
}

TEST(RequestParserTest, RefusesBadTargets) {
    struct Case {
        std::string target;
        const char* reason;
    };
    // Character rules apply to decoded bytes: "%C0%AF" would spell U+002F in two bytes,
    // "%ED%A0%80" is U+D800 and "%F4%90%80%80" is U+110000. In the last case the leading slash
    // makes the target one byte longer than maxTargetBytes.
    const Case cases[] = {
        {"", "bad request target"},
        {"api/gateway.php", "bad request target"},
        {"/p?a=1#frag", "bad request target"},
        {"/p?a=%", "bad percent-escape"},
        {"/p?a=%4", "bad percent-escape"},
        {"/p?a=%zz", "bad percent-escape"},
        {"/p%?a=1", "bad percent-escape"},
        {"/p?a=1&a=2", "repeated parameter"},
        {"/p?a=1&%61=2", "repeated parameter"},  // the same name once decoded
        {"/p?=1", "bad parameter name"},
        {"/p?" + std::string(33, 'n') + "=1", "bad parameter name"},
        {"/p?a=" + std::string(513, 'v'), "parameter value too long"},
        {"/p?a=%00", "bad characters in parameter"},
        {"/p?a=%0A", "bad characters in parameter"},
        {"/p?a=%7F", "bad characters in parameter"},
        {"/p?a=%FF", "bad characters in parameter"},         // no UTF-8
        {"/p?a=%C0%AF", "bad characters in parameter"},      // overlong "/"
        {"/p?a=%ED%A0%80", "bad characters in parameter"},   // a surrogate
        {"/p?a=%F4%90%80%80", "bad characters in parameter"},  // past U+10FFFF
        {"/p?a=%E2%82", "bad characters in parameter"},      // cut short
        {"/p%0D%0A?a=1", "bad characters in path"},
        {"/" + std::string(RequestParser::maxTargetBytes, 'x'), "request target too long"},
    };
    for (const auto& c : cases) {
        auto r = RequestParser::parse(c.target);
        EXPECT_FALSE(r.ok) << c.target;
        // The exact reason is compared, so a target refused by a different rule than the one meant
        // also fails the test.
        EXPECT_EQ(r.reason, c.reason) << c.target;
    }
}

TEST(RequestParserTest, ParameterCountIsBounded) {
    std::string t = "/p?";
    // The text ends in "&", which adds no parameter: exactly maxParams are accepted, and
    // "one=more" is the first beyond the bound.
    for (std::size_t i = 0; i < RequestParser::maxParams; ++i) t += "k" + std::to_string(i) + "=v&";
    EXPECT_TRUE(RequestParser::parse(t).ok);
    EXPECT_EQ(RequestParser::parse(t + "one=more").reason, "too many parameters");
}

TEST(RequestParserTest, Utf8Rules) {
    EXPECT_TRUE(RequestParser::isUtf8("plain"));
    EXPECT_TRUE(RequestParser::isUtf8("\xE2\x82\xAC \xF0\x9F\x98\x80"));  // three and four bytes
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(RequestParser::isUtf8("\x80"));
    // These three bytes would decode to U+002F, which fits in one.
    EXPECT_FALSE(RequestParser::isUtf8("\xE0\x80\xAF"));  // overlong three-byte form
}
