// A small real HTTP/1.1 server on 127.0.0.1 for tests: one handler per path, a log of what arrived,
// replies that can be delayed, oversized, cut off or redirected.
//
//   testsupport::TestHttpServer server;
//   server.on("/time", [](const auto&) { return testsupport::TestHttpServer::Response{200, "1700000000"}; });
//   client.get(server.url("/time?x=1"), ...);
//
// It listens on an ephemeral port from construction until stop() or destruction. Each connection is
// served on its own thread and answered once ("Connection: close"), so handlers run on those threads
// and must be safe to call concurrently. A path without a handler is answered 404 "not found".
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;                            // without the query
        std::string query;                           // after the '?', empty when there is none
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    struct Response {
        Response() = default;
        Response(int status, std::string body) : status(status), body(std::move(body)) {}

        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;  // sent after the standard ones
        std::chrono::milliseconds delay{0};  // wait before replying; cut short when the server stops
        bool closeWithoutReply = false;      // drop the connection instead of answering
        bool sendContentLength = true;       // false: the body ends where the connection closes

        static Response redirect(const std::string& location, int status = 302);
    };

    using Handler = std::function<Response(const Request&)>;

    // Throws std::runtime_error when no socket can be opened.
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Replaces the handler of an exact path (the query is not part of it).
    void on(const std::string& path, Handler handler);

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by pathAndQuery.
    std::string url(const std::string& pathAndQuery) const;

    // Requests in the order they arrived (logged before their handler runs).
    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Waits until at least count requests arrived or the limit passed; true when they did.
    bool waitForRequests(size_t count, std::chrono::milliseconds limit) const;

    // Stops listening, cuts pending delays short (those connections close without a reply) and joins
    // every thread. Idempotent.
    void stop();

    // A port on 127.0.0.1 that was free a moment ago and has no listener: connecting to it is refused.
    static uint16_t unusedPort();

private:
    void acceptLoop();
    void serve(int fd);
    bool readRequest(int fd, Request& request);
    bool waitReadable(int fd);
    bool sendAll(int fd, const std::string& data);
    Handler handlerFor(const std::string& path) const;

    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};  // written once by stop(), wakes every poll
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // a request arrived, or stopping
    bool stopping_ = false;
    std::map<std::string, Handler> handlers_;
    std::vector<Request> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptThread_;
};

}  // namespace testsupport
