// A list of address ranges (CIDR): who may forward client addresses, who may read the metrics.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nubo::gateway {

// IPv4 and IPv6 ranges alike; an IPv4 address also matches as its IPv4-mapped IPv6 form
// (::ffff:a.b.c.d), which is how a dual-stack socket reports it.
class NetworkRanges {
public:
    using Bytes = std::array<std::uint8_t, 16>;  // IPv4 as IPv4-mapped IPv6

    // "CIDR[,CIDR...]" where CIDR is ADDRESS or ADDRESS/BITS (a bare address is one host); false with
    // `error` naming the bad part. An empty text is an empty list.
    static bool parse(const std::string& text, NetworkRanges& out, std::string& error);
    // The loopback ranges 127.0.0.0/8 and ::1.
    static NetworkRanges loopback();
    // An address in text form (IPv4, IPv6, IPv6 in brackets), or nullopt when it is none.
    static std::optional<Bytes> address(const std::string& text);
    // The canonical text of an address (IPv4 dotted for IPv4 and IPv4-mapped).
    static std::string text(const Bytes& address);

    bool empty() const { return ranges_.empty(); }
    bool contains(const Bytes& address) const;
    bool contains(const std::string& address) const;

private:
    struct Range {
        Bytes bytes;
        int bits;  // of the 128
    };
    std::vector<Range> ranges_;
};

}  // namespace nubo::gateway
