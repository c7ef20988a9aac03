// Header lines by hand: Beast's serializer walks its buffer sequences byte range by byte range for
// every reply, which under thousands of connections cost more than the reply itself.
#include "gateway/ReplyHead.h"

#include "gateway/Gateway.h"

#include <boost/beast/http/status.hpp>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace nubo::gateway {

namespace {

using Line = std::pair<std::string_view, std::string_view>;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Sets a header: any earlier one of the same name (case aside) goes, the new one comes last.
void set(std::vector<Line>& lines, std::string_view name, std::string_view value) {
    std::erase_if(lines, [&](const Line& l) { return sameName(l.first, name); });
    lines.emplace_back(name, value);
}

}  // namespace

void ReplyHead::render(const GatewayReply& reply, bool keepAlive, std::string& out) {
    const auto status = static_cast<boost::beast::http::status>(reply.status);
    const auto reason = boost::beast::http::obsolete_reason(status);
    const std::string length = std::to_string(reply.bodyText().size());
    std::vector<Line> lines;
    lines.reserve(8 + reply.headers.size());
    lines.emplace_back("Server", "nubo-gateway");
    lines.emplace_back("Content-Type", reply.contentType);
    lines.emplace_back("Cache-Control", reply.cacheControl);
    for (const auto& [name, value] : reply.headers) set(lines, name, value);
    if (reply.status == 429) set(lines, "Retry-After", "1");
    if (!keepAlive) set(lines, "Connection", "close");
    set(lines, "Content-Length", length);

    out.clear();
    out.append("HTTP/1.1 ").append(std::to_string(reply.status)).append(" ");
    out.append(reason.data(), reason.size()).append("\r\n");
    for (const auto& [name, value] : lines) out.append(name).append(": ").append(value).append("\r\n");
    out.append("\r\n");
}

}  // namespace nubo::gateway
