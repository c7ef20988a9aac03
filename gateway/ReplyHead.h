// The status line and header lines of a reply, written straight into bytes.
#pragma once

#include <string>

namespace nubo::gateway {

struct GatewayReply;

// Renders what goes before a reply's body: "HTTP/1.1 <status> <reason>", then Server, Content-Type,
// Cache-Control, the reply's further headers, Retry-After on a 429, "Connection: close" when the
// connection ends after it, and Content-Length. A header named again (in any case) replaces the
// earlier one in its place at the end, as a header set twice does. No body-dependent work is done
// per byte of the body: the body is written beside these bytes, unchanged, so a cached reply costs
// one small render and one gather write.
class ReplyHead {
public:
    // Replaces `out` with the head of `reply` (its body's length announced even when no body follows,
    // as a HEAD request's reply does).
    static void render(const GatewayReply& reply, bool keepAlive, std::string& out);
};

}  // namespace nubo::gateway
