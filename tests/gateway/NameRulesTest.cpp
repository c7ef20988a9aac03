// Names in NFC, the code points no name may hold, and the skeletons that tell look-alikes apart.
#include "gateway/NameRules.h"

#include <gtest/gtest.h>

using nubo::gateway::NameRules;

// Checks the two steps a name goes through: normalise gives its NFC form or refuses it, and
// skeleton gives a key that names looking the same share. Refusals cover empty names, spaces at
// either end, hidden or unassigned code points and more than 32 bytes. The skeleton is compared
// only for equality, so no exact value is fixed here.
TEST(NameRulesTest, NamesAreTakenInNfcOrRefused) {
    struct Case {
        const char* what;
        std::string name;
        const char* nfc;  // nullptr: refused
    };
    const Case cases[] = {
        {"plain letters", "ann", "ann"},
        {"a space inside", "ann lee", "ann lee"},
        {"decomposed letters composed", "Ju\u0308rgen", "J\u00fcrgen"},
        {"Hangul jamo composed", "\u1100\u1161", "\uac00"},
        {"empty", "", nullptr},
        {"a space at the end", "ann ", nullptr},
        {"a no-break space at the start", "\u00a0ann", nullptr},
        {"an em space at the end", "ann\u2003", nullptr},
        {"a zero-width joiner", "an\u200dn", nullptr},
        {"a soft hyphen (format)", "an\u00adn", nullptr},
        {"a left-to-right isolate", "\u2066ann", nullptr},
        {"a paragraph separator", "an\u2029n", nullptr},
        {"a tab", "an\tn", nullptr},
        {"an unassigned code point", "an\U000E0080n", nullptr},
        {"32 bytes", std::string(32, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"33 bytes", std::string(33, 'a'), nullptr},
    };
    for (const Case& c : cases) {
        // A known value beforehand shows that a refused name leaves the output as it was.
        std::string out = "untouched";
        EXPECT_EQ(NameRules::normalise(c.name, out), c.nfc != nullptr) << c.what;
        EXPECT_EQ(out, c.nfc ? c.nfc : "untouched") << c.what;
    }
}

TEST(NameRulesTest, LookAlikesShareASkeletonAndOtherNamesDoNot) {
    const std::string paypal = NameRules::skeleton("paypal");
    // Without this, a skeleton that came back empty for every name would pass the equality checks
    // below.
    ASSERT_FALSE(paypal.empty());
    for (const char* alike : {"p\u0430ypal", "\u0440aypal", "paypa1", "paypaI"})
        EXPECT_EQ(NameRules::skeleton(alike), paypal) << alike;
    EXPECT_EQ(NameRules::skeleton("m"), NameRules::skeleton("rn"));
    // Length, inner spaces and capitals still tell names apart.
    for (const char* other : {"paypals", "pay pal", "Paypal", "paypa"})
        EXPECT_NE(NameRules::skeleton(other), paypal) << other;
}
