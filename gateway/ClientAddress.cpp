// The forwarding headers read for trusted peers, and the /64 keys of IPv6 clients.
#include "gateway/ClientAddress.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace nubo::gateway {

namespace {

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        auto at = s.find(by, from);
        out.push_back(trim(std::string_view(s).substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// A Forwarded "for=" value: a quoted or bare node, "IPv4[:port]" or "[IPv6][:port]".
std::optional<NetworkRanges::Bytes> forwardedNode(std::string v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '[') {
        auto close = v.find(']');
        if (close == std::string::npos) return std::nullopt;
        return NetworkRanges::address(v.substr(1, close - 1));
    }
    if (auto colon = v.find(':'); colon != std::string::npos && v.find(':', colon + 1) == std::string::npos)
        v.resize(colon);  // IPv4 with a port
    return NetworkRanges::address(v);
}

// The "for=" nodes of a Forwarded value, in order; an element without one is an unknown node.
std::vector<std::optional<NetworkRanges::Bytes>> forwardedFor(const std::string& header) {
    std::vector<std::optional<NetworkRanges::Bytes>> out;
    for (const auto& element : split(header, ',')) {
        std::optional<NetworkRanges::Bytes> node;
        for (const auto& pair : split(element, ';')) {
            auto eq = pair.find('=');
            if (eq == std::string::npos) continue;
            std::string name = trim(std::string_view(pair).substr(0, eq));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "for") node = forwardedNode(trim(std::string_view(pair).substr(eq + 1)));
        }
        out.push_back(node);
    }
    return out;
}

}  // namespace

std::string ClientAddress::resolve(const std::string& peer, const std::string& forwardedForHeader,
                                   const std::string& forwardedHeader, const NetworkRanges& trusted) {
    auto peerBytes = NetworkRanges::address(peer);
    if (!peerBytes) return peer;
    NetworkRanges::Bytes client = *peerBytes;
    if (trusted.empty() || !trusted.contains(client)) return NetworkRanges::text(client);

    std::vector<std::optional<NetworkRanges::Bytes>> hops;
    if (!trim(forwardedForHeader).empty()) {
        for (const auto& entry : split(forwardedForHeader, ',')) hops.push_back(NetworkRanges::address(entry));
    } else if (!trim(forwardedHeader).empty()) {
        hops = forwardedFor(forwardedHeader);
    }
    // From the nearest hop outwards: every trusted hop vouches for the one before it; the first one
    // not trusted is the client, and nothing further left can be believed.
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        if (!*it) break;
        client = **it;
        if (!trusted.contains(client)) break;
    }
    return NetworkRanges::text(client);
}

std::string ClientAddress::limitKey(const std::string& address) {
    auto b = NetworkRanges::address(address);
    if (!b) return address;
    std::string canonical = NetworkRanges::text(*b);
    if (canonical.find(':') == std::string::npos) return canonical;  // IPv4 or IPv4-mapped
    std::fill(b->begin() + 8, b->end(), 0);
    return NetworkRanges::text(*b) + "/64";
}

}  // namespace nubo::gateway
