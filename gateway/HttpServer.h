// The HTTP side: an event-driven server (Boost.Beast over Asio) in front of the Gateway handler.
#pragma once

#include "gateway/GatewayLog.h"
#include "gateway/NetworkRanges.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nubo::gateway {

class Gateway;
class Metrics;
class StaticSite;

struct ServerLimits {
    std::size_t headerBytes = 8192;  // request line and headers together
    int readTimeoutSeconds = 30;     // also how long an idle keep-alive connection stays open
    int writeTimeoutSeconds = 30;
    // The one body read, a replay's (POST SReplay.set): at most this many bytes, announced with a
    // Content-Length (411 without one, 413 past it before any of it is read).
    std::size_t bodyBytes = 1u << 20;
    bool accessLog = true;           // one line per request on standard error
    GatewayLog::Format logFormat = GatewayLog::Format::text;
    // Peers whose X-Forwarded-For or Forwarded header names the client (see ClientAddress).
    NetworkRanges trustedProxies;
    // Clients that may read GET /metrics (others get 403).
    NetworkRanges metricsFrom = NetworkRanges::loopback();
    // Open connections at most (0: as many as the descriptor limit leaves room for, with a margin).
    // At the cap a new connection closes the one that has waited longest for its next request.
    std::size_t maxConnections = 0;
    // Descriptors the rest of the process holds beside the server's fixed margin (the database pool,
    // the replay checks' pipes), kept out of the connection cap so that the pool still fits.
    std::size_t reservedDescriptors = 0;
};

// Every connection is a chain of asynchronous reads and writes on one of `threads` event loops (one
// thread each, connections dealt round the loops), so idle keep-alive clients cost a socket and a
// buffer, no thread. A reply that the
// handler finishes on another thread (a write after its commit) is posted back to its connection.
class HttpServer {
public:
    // The clock that connection deadlines are read from; tests hand in their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }

    // `metrics` (may be null) counts every request and renders GET /metrics.
    HttpServer(Gateway& gateway, ServerLimits limits, int threads, Metrics* metrics = nullptr, Clock clock = steadyNow);
    ~HttpServer();

    // Serves the browser build's files ahead of the gateway's answers (before run()).
    void setSite(std::shared_ptr<const StaticSite> site);
    // Binds and listens on HOST:PORT (port 0 picks a free one); false with `error` on failure.
    bool listen(const std::string& hostPort, std::string& error);
    // "HOST:PORT" with the port actually bound.
    std::string boundAddress() const;
    // Serves until stopped; `onReload` is called for SIGHUP. Returns after SIGINT, SIGTERM or `stop`,
    // once every request in flight got its reply.
    void run(const std::function<void()>& onReload);
    // Stops accepting, closes idle connections and lets busy ones finish; any thread.
    void stop();

    // What one sweep did: how many connections it found past their deadline (each is closed on its own
    // loop right after), and the earliest deadline of those left (none when no read, write or linger
    // waits).
    struct Sweep {
        std::size_t closed = 0;
        std::optional<std::chrono::steady_clock::time_point> nextDeadline;
    };
    // Once a second while serving, the server reads its clock and closes the connections past their
    // deadlines; this does the same at once and returns when it is done. Only while run() serves, from
    // another thread than the server's.
    Sweep sweep();

private:
    struct Impl;
    friend class Session;  // one connection, defined with the server
    std::unique_ptr<Impl> impl_;
};

}  // namespace nubo::gateway
