// Parsing and matching CIDR ranges.
#include "gateway/NetworkRanges.h"

#include <arpa/inet.h>

#include <cstring>

namespace nubo::gateway {

namespace {

constexpr NetworkRanges::Bytes mappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};

bool isMapped(const NetworkRanges::Bytes& b) { return std::memcmp(b.data(), mappedPrefix.data(), 12) == 0; }

bool matches(const NetworkRanges::Bytes& a, const NetworkRanges::Bytes& b, int bits) {
    int whole = bits / 8;
    if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(whole)) != 0) return false;
    int rest = bits % 8;
    // Also keeps a 128-bit range, where whole is 16, from reading past the array.
    if (rest == 0) return true;
    auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (a[static_cast<std::size_t>(whole)] & mask) == (b[static_cast<std::size_t>(whole)] & mask);
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<NetworkRanges::Bytes> NetworkRanges::address(const std::string& raw) {
    std::string t = raw;
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
    Bytes b{};
    in_addr v4{};
    if (inet_pton(AF_INET, t.c_str(), &v4) == 1) {
        b = mappedPrefix;
        std::memcpy(b.data() + 12, &v4, 4);
        return b;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, t.c_str(), &v6) == 1) {
        std::memcpy(b.data(), &v6, 16);
        return b;
    }
    return std::nullopt;
}

std::string NetworkRanges::text(const Bytes& b) {
    char out[INET6_ADDRSTRLEN] = {};
    if (isMapped(b)) {
        in_addr v4{};
        std::memcpy(&v4, b.data() + 12, 4);
        inet_ntop(AF_INET, &v4, out, sizeof out);
    } else {
        in6_addr v6{};
        std::memcpy(&v6, b.data(), 16);
        inet_ntop(AF_INET6, &v6, out, sizeof out);
    }
    return out;
}

bool NetworkRanges::parse(const std::string& text, NetworkRanges& out, std::string& error) {
    out.ranges_.clear();
    std::size_t from = 0;
    // After a trailing comma from equals the size, so one more, empty part is read and refused;
    // after the last part from is past the size and the loop ends.
    while (from <= text.size() && !text.empty()) {
        auto comma = text.find(',', from);
        std::string part = trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        from = comma == std::string::npos ? text.size() + 1 : comma + 1;
        auto slash = part.find('/');
        std::string host = part.substr(0, slash);
        auto bytes = address(host);
        bool v4 = host.find(':') == std::string::npos;
        int max = v4 ? 32 : 128;
        int bits = max;
        if (bytes && slash != std::string::npos) {
            std::string b = part.substr(slash + 1);
            // At most three digits, so std::stoi cannot overflow; other text becomes -1 and is
            // refused below.
            bool digits = !b.empty() && b.size() <= 3 && b.find_first_not_of("0123456789") == std::string::npos;
            bits = digits ? std::stoi(b) : -1;
        }
        if (!bytes || bits < 0 || bits > max) {
            error = "'" + part + "' is no address range (ADDRESS or ADDRESS/BITS)";
            return false;
        }
        out.ranges_.push_back(Range{*bytes, v4 ? bits + 96 : bits});
    }
    return true;
}

NetworkRanges NetworkRanges::loopback() {
    NetworkRanges r;
    std::string ignored;
    parse("127.0.0.0/8,::1", r, ignored);
    return r;
}

bool NetworkRanges::contains(const Bytes& a) const {
    for (const auto& r : ranges_)
        if (matches(a, r.bytes, r.bits)) return true;
    return false;
}

bool NetworkRanges::contains(const std::string& a) const {
    auto b = address(a);
    return b && contains(*b);
}

}  // namespace nubo::gateway
