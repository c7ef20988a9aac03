// Address ranges, the client address behind trusted fronts, and the keys the limits count by.
#include "gateway/ClientAddress.h"
#include "gateway/NetworkRanges.h"

#include <gtest/gtest.h>

using nubo::gateway::ClientAddress;
using nubo::gateway::NetworkRanges;

namespace {

// The expectation reports a typing mistake in a test's own list, which would otherwise show up
// only as odd matches later.
NetworkRanges ranges(const std::string& text) {
    NetworkRanges r;
    std::string error;
    EXPECT_TRUE(NetworkRanges::parse(text, r, error)) << error;
    return r;
}

}  // namespace

TEST(NetworkRangesTest, ParsesAndMatchesBothFamilies) {
    auto r = ranges("10.1.0.0/16, 192.0.2.7,2001:db8::/32,::1");
    struct Case {
        const char* address;
        bool in;
    };
    const Case cases[] = {
        {"10.1.255.3", true},     {"10.2.0.1", false},    {"192.0.2.7", true},       {"192.0.2.8", false},
        {"::ffff:10.1.2.3", true}, {"2001:db8:ff::1", true}, {"2001:db9::1", false}, {"::1", true},
        {"[::1]", true},          {"not an address", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(std::string(c.address)), c.in) << c.address;
    EXPECT_TRUE(ranges("0.0.0.0/0").contains(std::string("203.0.113.9")));
    // A /7 ends inside a byte: 10 and 11 are 00001010 and 00001011 and share their first seven
    // bits, while 12 is 00001100 and differs in the sixth.
    EXPECT_TRUE(ranges("10.0.0.0/7").contains(std::string("11.255.0.1")));
    EXPECT_FALSE(ranges("10.0.0.0/7").contains(std::string("12.0.0.1")));
    EXPECT_TRUE(ranges("").empty());
    EXPECT_TRUE(NetworkRanges::loopback().contains(std::string("127.0.0.3")));
    EXPECT_FALSE(NetworkRanges::loopback().contains(std::string("128.0.0.1")));

    // One bad element fails the whole list. The trailing comma counts as an empty element and is
    // refused, although a wholly empty text is a valid empty list.
    for (const char* bad : {"10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/x", "host.example", "10.0.0.0/8,",
                            "1.2.3.4/-1"}) {
        NetworkRanges r2;
        std::string error;
        EXPECT_FALSE(NetworkRanges::parse(bad, r2, error)) << bad;
        EXPECT_NE(error.find("is no address range"), std::string::npos) << error;
    }
}

TEST(ClientAddressTest, ForwardedAddressesAreBelievedOnlyFromTrustedPeers) {
    auto trusted = ranges("127.0.0.0/8,10.0.0.0/8");
    struct Case {
        const char* peer;
        const char* xff;
        const char* forwarded;
        const char* client;
    };
    const Case cases[] = {
        // No front, or a peer that is no front: headers ignored, whoever wrote them.
        {"203.0.113.5", "198.51.100.1", "", "203.0.113.5"},
        {"203.0.113.5", "", "for=198.51.100.1", "203.0.113.5"},
        {"127.0.0.1", "", "", "127.0.0.1"},
        // Right-most untrusted: a client cannot put itself in front of the real hop.
        {"127.0.0.1", "198.51.100.1", "", "198.51.100.1"},
        {"127.0.0.1", "6.6.6.6, 198.51.100.1", "", "198.51.100.1"},
        {"127.0.0.1", "198.51.100.1, 10.0.0.2", "", "198.51.100.1"},
        {"127.0.0.1", "10.0.0.3, 10.0.0.2", "", "10.0.0.3"},  // all trusted: the left-most
        {"127.0.0.1", "6.6.6.6, garbage, 10.0.0.2", "", "10.0.0.2"},  // stops at what is no address
        {"127.0.0.1", "garbage", "", "127.0.0.1"},
        {"127.0.0.1", " 2001:DB8::7 ", "", "2001:db8::7"},
        {"::ffff:127.0.0.1", "198.51.100.1", "", "198.51.100.1"},
        // Forwarded, read when there is no X-Forwarded-For.
        {"127.0.0.1", "", "for=198.51.100.1;proto=https", "198.51.100.1"},
        {"127.0.0.1", "", R"(for="[2001:db8::9]:4711", For=10.0.0.1)", "2001:db8::9"},
        {"127.0.0.1", "", "for=198.51.100.1:8080", "198.51.100.1"},
        {"127.0.0.1", "", "for=6.6.6.6, for=_hidden", "127.0.0.1"},
        {"127.0.0.1", "", "by=10.0.0.1", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.2", "for=198.51.100.1", "198.51.100.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientAddress::resolve(c.peer, c.xff, c.forwarded, trusted), c.client)
            << c.peer << " | " << c.xff << " | " << c.forwarded;
    // With an empty trust list even a loopback peer is not believed.
    EXPECT_EQ(ClientAddress::resolve("127.0.0.1", "198.51.100.1", "", NetworkRanges{}), "127.0.0.1");
}

TEST(ClientAddressTest, IPv6ClientsCountByTheirSlash64) {
    // The key keeps the first four groups, which are 64 bits. One IPv6 client commonly has a whole
    // /64 to itself, and counting single addresses would give it a new allowance with each.
    EXPECT_EQ(ClientAddress::limitKey("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    EXPECT_EQ(ClientAddress::limitKey("2001:db8:1:2::1"), ClientAddress::limitKey("2001:db8:1:2:ffff::9"));
    EXPECT_NE(ClientAddress::limitKey("2001:db8:1:2::1"), ClientAddress::limitKey("2001:db8:1:3::1"));
    EXPECT_EQ(ClientAddress::limitKey("192.0.2.1"), "192.0.2.1");
    // Both spellings of an IPv4 address must share one count.
    EXPECT_EQ(ClientAddress::limitKey("::ffff:192.0.2.1"), "192.0.2.1");
    // Text that is no address comes back unchanged and serves as its own key.
    EXPECT_EQ(ClientAddress::limitKey("-"), "-");
}
