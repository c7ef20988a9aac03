// Who a request comes from: the peer, or behind a trusted front the address it forwarded; and the
// key the per-address limits count under.
#pragma once

#include "gateway/NetworkRanges.h"

#include <string>

namespace nubo::gateway {

class ClientAddress {
public:
    // The client of a request from `peer`. Only when `peer` is in `trusted` are the forwarding
    // headers read (else they are ignored, whoever wrote them): `forwardedFor` is every
    // X-Forwarded-For value joined by commas in order, `forwarded` every Forwarded value likewise
    // (read only when there is no X-Forwarded-For). The client is the right-most address not itself
    // in `trusted` (the left-most when every one is); an entry that is no address stops the walk at
    // the trusted hop that added it. Always in canonical text (IPv4 dotted, IPv6 compressed).
    static std::string resolve(const std::string& peer, const std::string& forwardedFor,
                               const std::string& forwarded, const NetworkRanges& trusted);
    // The key under which the per-address limits count `address`: the address itself for IPv4, its
    // /64 for IPv6 (one subscriber gets a whole /64, so counting single IPv6 addresses would give any
    // of them endless fresh allowances), e.g. "2001:db8:1:2::/64".
    static std::string limitKey(const std::string& address);
};

}  // namespace nubo::gateway
