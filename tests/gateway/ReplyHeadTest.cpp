// The reply head written by hand against the bytes Beast's own serializer writes for the same reply.
#include "gateway/Gateway.h"
#include "gateway/ReplyHead.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <string>

namespace nubo::gateway {
namespace {

namespace http = boost::beast::http;

// What the server wrote before it wrote its heads by hand: a Beast response, its header only.
std::string beastHead(const GatewayReply& r, bool keep) {
    http::response<http::string_body> res;
    res.version(11);
    res.result(static_cast<http::status>(r.status));
    res.set(http::field::server, "nubo-gateway");
    res.set(http::field::content_type, r.contentType);
    res.set(http::field::cache_control, r.cacheControl);
    for (const auto& [name, value] : r.headers) res.set(name, value);
    // Set after the reply's own headers, so on a 429 this value wins: the case that brings
    // "Retry-After: 7" is expected to go out with "Retry-After: 1".
    if (r.status == 429) res.set(http::field::retry_after, "1");
    // On HTTP/1.1 a kept connection is the default and gets no Connection field; only keep ==
    // false adds "Connection: close". Content-Length is set after it and so comes last in the
    // head.
    res.keep_alive(keep);
    res.content_length(r.body.size());
    std::string bytes;
    http::response_serializer<http::string_body> sr(res);
    boost::beast::error_code ec;
    // With split on, the serializer hands out the header apart from the body, so the loop can stop
    // at is_header_done() with no body bytes collected.
    sr.split(true);
    while (!sr.is_header_done()) {
        sr.next(ec, [&](boost::beast::error_code&, const auto& buffers) {
            for (auto b : boost::beast::buffers_range_ref(buffers)) bytes.append(static_cast<const char*>(b.data()), b.size());
            // The serializer moves on only by what is consumed here; without this the next round
            // would be given the same bytes again.
            sr.consume(boost::beast::buffer_bytes(buffers));
        });
        // The error text takes the place of the head, so the comparison fails and shows it.
        if (ec) return "serializer: " + ec.message();
    }
    return bytes;
}

// Content type and cache rule stay at GatewayReply's defaults unless the caller sets them
// afterwards, as the page case does.
GatewayReply reply(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
    GatewayReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

TEST(ReplyHeadTest, WritesTheBytesBeastWrites) {
    GatewayReply page = reply(200, "<html></html>",
                              {{"Content-Security-Policy", "default-src 'none'"}, {"X-Content-Type-Options", "nosniff"}});
    page.contentType = "text/html; charset=utf-8";
    page.cacheControl = "public, max-age=10";
    const GatewayReply cases[] = {
        reply(200, "[{\"hs_score\":\"5\",\"hs_username\":\"a\"}]"),
        reply(200, ""),
        reply(404, "{\"status\":0}"),
        reply(429, "too many"),
        reply(503, "database unavailable\n"),
        reply(431, "x"),
        page,
        // A further header that names one already set (in another case) takes its place at the end.
        reply(200, "x", {{"cache-control", "max-age=3600"}, {"Content-Encoding", "gzip"}, {"Vary", "Accept-Encoding"}}),
        reply(429, "x", {{"Retry-After", "7"}}),
    };
    for (const auto& r : cases) {
        // The nine replies are compared both for a kept and a closing connection, 18 heads in
        // total.
        for (bool keep : {true, false}) {
            std::string mine;
            ReplyHead::render(r, keep, mine);
            EXPECT_EQ(mine, beastHead(r, keep)) << "status " << r.status << " keep " << keep;
        }
    }
}

TEST(ReplyHeadTest, RenderReplacesWhatTheBufferHeld) {
    std::string out = "left over from the last reply";
    ReplyHead::render(reply(200, "ok"), true, out);
    EXPECT_TRUE(out.starts_with("HTTP/1.1 200 OK\r\n"));
    // The length is that of "ok", and the head ends at the blank line: render counts the body but
    // does not append it.
    EXPECT_TRUE(out.ends_with("Content-Length: 2\r\n\r\n"));
}

}  // namespace
}  // namespace nubo::gateway
