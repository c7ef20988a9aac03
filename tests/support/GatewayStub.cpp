// The gateway stub's routing and query decoding.
#include "support/GatewayStub.h"

namespace testsupport {

namespace {

// The value 0 to 15 of a hex digit in either case, or -1 for any other character, which decode()
// uses to recognise a broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Turns each %XX into one byte: "%41" gives 4 * 16 + 1 = 65, "A". A percent sign without two hex
// digits after it is copied unchanged, and so is a plus sign.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

GatewayStub::GatewayStub() {
    server.on("/api/gateway.php", [this](const TestHttpServer::Request& request) {
        // The handler runs on the server's connection threads while a test may be calling
        // answer(), so replies_ is read under the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        auto values = decodeQuery(request.query);
        // The key with the gameID is tried first, then the api alone. A request for api "x" and
        // gameID "7" looks up "api:x:7", then "api:x", and gets a 404 if neither was set. A
        // parameter that is absent reads as an empty string.
        auto it = replies_.find("api:" + values["api"] + ":" + values["gameID"]);
        if (it == replies_.end()) it = replies_.find("api:" + values["api"]);
        return it == replies_.end() ? TestHttpServer::Response{404, "no such api"} : it->second;
    });
}

void GatewayStub::answer(const std::string& api, TestHttpServer::Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_["api:" + api] = std::move(response);
}

void GatewayStub::answer(const std::string& api, const std::string& gameId, std::string body) {
    answer(api, gameId, TestHttpServer::Response{200, std::move(body)});
}

void GatewayStub::answer(const std::string& api, const std::string& gameId, TestHttpServer::Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_["api:" + api + ":" + gameId] = std::move(response);
}

// Registers a handler of its own on the server, so replies_ and the lock are not involved; the
// bytes live inside the handler.
void GatewayStub::picture(const std::string& folderAndName, std::string bytes, int status) {
    server.on("/lenvay/Quangcao/" + folderAndName,
              [bytes = std::move(bytes), status](const TestHttpServer::Request&) { return TestHttpServer::Response{status, bytes}; });
}

// Splits on "&" and the first "=" before decoding, so an escaped "&" or "=" stays inside its name
// or value. "a=1&b" gives a = "1" and b = "". Empty pairs are skipped, and a repeated name keeps
// its last value.
std::map<std::string, std::string> GatewayStub::decodeQuery(const std::string& query) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    // The bound is inclusive because a trailing "&" leaves start equal to the size; that last
    // round finds an empty pair and leaves the loop.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        std::string pair = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t eq = pair.find('=');
        if (!pair.empty()) values[decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return values;
}

std::vector<std::map<std::string, std::string>> GatewayStub::requestsTo(const std::string& api) const {
    std::vector<std::map<std::string, std::string>> out;
    // Filters the server's own record of requests, so calls that were answered with 404 are listed
    // too.
    for (const auto& request : server.requests()) {
        if (request.path != "/api/gateway.php") continue;
        auto values = decodeQuery(request.query);
        if (values["api"] == api) out.push_back(values);
    }
    return out;
}

std::vector<std::string> GatewayStub::pictureRequests() const {
    std::vector<std::string> out;
    for (const auto& request : server.requests())
        if (request.path.rfind("/lenvay/Quangcao/", 0) == 0) out.push_back(request.path);
    return out;
}

std::vector<std::string> GatewayStub::rawQueries() const {
    std::vector<std::string> out;
    for (const auto& request : server.requests()) out.push_back(request.path + "?" + request.query);
    return out;
}

}  // namespace testsupport
