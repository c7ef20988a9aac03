// The engine's HTTP client: GET and POST requests with a tag and a completion callback.
//
// Transfers run on a worker thread (HttpWorker). Each callback runs on the main thread, through the
// MainThreadQueue at the start of a frame, exactly once per request, whatever the outcome: success,
// an HTTP error status, a time-out, a refused connection, a body over the size cap, a malformed URL
// or a scheme other than http and https, a POST body over the size cap (never sent). The one exception is shutdown(): from the moment it is
// called no callback of this client runs any more, not even one whose reply already arrived, and
// requests made afterwards are dropped with a log line. Callbacks are also destroyed on the main
// thread (or in shutdown()), so they may capture main-thread objects.
//
// A failure is logged on the main thread as it is delivered (successes too in the debug log); a
// server that cannot be reached is a warning once, until it answers again. Log
// lines name the scheme, host and path of a URL, never its query or credentials (see urlForLog).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/MainThreadQueue.h"

namespace engine {

class HttpWorker;

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse& response)>;

    // The client the game uses; shut down when the process exits.
    static HttpClient& getInstance();

    // Completions go through queue, which must outlive the client.
    explicit HttpClient(MainThreadQueue& queue = MainThreadQueue::getInstance());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. Starts a GET; callback (may be empty) gets the response with this tag.
    void get(const std::string& url, const std::string& tag, Callback callback);
    // Main thread. Starts a POST of body, sent with its Content-Length and contentType (empty: no
    // Content-Type), under the same limits, rules and log lines as get(); a body larger than the
    // limits' maxBodyBytes is not sent and completes as a failure. A redirect is followed as a browser
    // does: 307 and 308 post the body again, 301, 302 and 303 fetch the new place with GET.
    void post(const std::string& url, std::string body, const std::string& contentType, const std::string& tag,
              Callback callback);

    // Limits for requests started from now on; defaults in HttpLimits.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    void setTotalTimeout(std::chrono::milliseconds timeout);
    // Abort a transfer slower than bytesPerSecond for the whole of time (0 turns it off).
    void setLowSpeedLimit(long bytesPerSecond, std::chrono::seconds time);
    void setMaxBodySize(size_t bytes);
    void setMaxRedirects(long count);
    void setLimits(const HttpLimits& limits);
    HttpLimits getLimits() const;
    // The User-Agent of requests started from now on (the game hands in its own); empty: none.
    void setUserAgent(const std::string& userAgent);
    std::string getUserAgent() const;
    // Main thread. A server (scheme, host and port, as "http://127.0.0.1:8320") that nobody asked
    // for, only a built-in default: failing to reach it is a debug line, never a warning. Empty: none.
    void setQuietServer(const std::string& server);

    // Requests started whose callback has not run yet.
    size_t pendingCount() const;

    // Main thread. Abandons every request not yet delivered (their callbacks are destroyed, never
    // called) and joins the worker thread. Idempotent; the destructor calls it.
    void shutdown();
    bool isShutDown() const;

private:
    struct Pending {
        std::string tag;
        Callback callback;
        std::string logUrl;  // urlForLog of the request
        HttpMethod method = HttpMethod::Get;
    };
    // Shared with the completions waiting in the queue, which may outlive the client.
    struct Deliveries {
        std::mutex mutex;
        bool open = true;
        std::unordered_map<uint64_t, Pending> pending;
        // Servers (scheme, host and port) whose last request got no reply at all: a further failure
        // to reach one is a debug line, so an offline start logs one warning, not one per request.
        std::unordered_set<std::string> unreachable;  // main thread only
        std::string quietServer;                        // main thread only: setQuietServer

        void deliver(uint64_t id, HttpResponse response);
        void logOutcome(const Pending& p, const HttpResponse& response);
    };

    void start(HttpRequest request, const std::string& tag, Callback callback);
    void failSoon(uint64_t id, std::string error);

    MainThreadQueue& queue_;
    std::shared_ptr<Deliveries> deliveries_;
    mutable std::mutex limitsMutex_;
    HttpLimits limits_;
    std::string userAgent_;
    std::atomic<uint64_t> nextId_{1};
    std::unique_ptr<HttpWorker> worker_;
};

}  // namespace engine
