// Our web gateway's request forms answered by a real HTTP server on 127.0.0.1 (TestHttpServer): each
// "api" value of "/api/gateway.php" and each promotion picture gets the reply a test sets, and every
// request that arrived can be read back with its query values decoded.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestHttpServer.h"

namespace testsupport {

class GatewayStub {
public:
    GatewayStub();
    ~GatewayStub() { server.stop(); }

    // The reply to requests whose "api" is `api` (404 until set).
    void answer(const std::string& api, TestHttpServer::Response response);
    void answer(const std::string& api, std::string body) { answer(api, TestHttpServer::Response{200, std::move(body)}); }
    // The reply to requests of that api for one gameID (before the api's own reply).
    void answer(const std::string& api, const std::string& gameId, std::string body);
    void answer(const std::string& api, const std::string& gameId, TestHttpServer::Response response);
    // The reply to "/lenvay/Quangcao/" + folder + name, e.g. picture("hd/", "a.png", bytes).
    void picture(const std::string& folderAndName, std::string bytes, int status = 200);

    // "http://127.0.0.1:PORT", for GameSettings::setGatewayBase.
    std::string base() const { return server.url(""); }

    // The decoded query values of every gateway request of that api, in arrival order.
    std::vector<std::map<std::string, std::string>> requestsTo(const std::string& api) const;
    // Requests for pictures (their paths), in arrival order.
    std::vector<std::string> pictureRequests() const;
    // The raw queries of everything that arrived.
    std::vector<std::string> rawQueries() const;

    static std::map<std::string, std::string> decodeQuery(const std::string& query);

    TestHttpServer server;

private:
    mutable std::mutex mutex_;
    std::map<std::string, TestHttpServer::Response> replies_;
};

}  // namespace testsupport
