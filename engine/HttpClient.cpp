// HTTP GET and POST requests delivered on the main thread.
#include "engine/HttpClient.h"

#include <utility>

#include "engine/HttpWorker.h"
#include "engine/Log.h"

namespace engine {

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

// Responses travel from the worker through the queue to Deliveries::deliver. The queued task
// shares ownership of the deliveries, so one that runs after the client is destroyed still finds
// valid state, sees it closed and does nothing. The queue is held by reference and must outlive
// the client.
HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue), deliveries_(std::make_shared<Deliveries>()) {
    // The worker only ever sees the queue and the shared deliveries, never the client itself.
    worker_ = std::make_unique<HttpWorker>([&queue, deliveries = deliveries_](uint64_t id, HttpResponse response) {
        queue.post([deliveries, id, response = std::move(response)]() mutable {
            deliveries->deliver(id, std::move(response));
        });
    }, queue);
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::get(const std::string& url, const std::string& tag, Callback callback) {
    HttpRequest request;
    request.url = url;
    start(std::move(request), tag, std::move(callback));
}

void HttpClient::post(const std::string& url, std::string body, const std::string& contentType,
                      const std::string& tag, Callback callback) {
    HttpRequest request;
    request.url = url;
    request.method = HttpMethod::Post;
    request.body = std::move(body);
    request.contentType = contentType;
    start(std::move(request), tag, std::move(callback));
}

// Common path of get and post. The request carries its own copy of the limits and user agent, so
// later changes to the settings affect only later requests.
void HttpClient::start(HttpRequest request, const std::string& tag, Callback callback) {
    request.id = nextId_++;
    request.limits = getLimits();
    request.userAgent = getUserAgent();
    std::string logUrl = urlForLog(request.url);
    {
        // The entry is registered before the request is submitted, so that even an immediate
        // response finds its callback. After shutdown the callback is dropped without being
        // called.
        std::lock_guard<std::mutex> lock(deliveries_->mutex);
        if (!deliveries_->open) {
            log("http %s %s not sent: the client is shut down", methodName(request.method), logUrl.c_str());
            return;
        }
        deliveries_->pending.emplace(request.id, Pending{tag, std::move(callback), std::move(logUrl), request.method});
    }
    // Copied because the request is moved into submit, and the failure path below still needs the
    // id.
    const uint64_t id = request.id;
    // A body of exactly maxBodyBytes is still accepted.
    if (request.body.size() > request.limits.maxBodyBytes) {
        return failSoon(id, "request body larger than " + std::to_string(request.limits.maxBodyBytes) + " bytes");
    }
    if (worker_->submit(std::move(request))) return;
    // The worker could not take it: still complete once, on the main thread.
    failSoon(id, "the HTTP worker is not running");
}

// Goes through the queue instead of calling deliver directly, so a local failure reaches the
// callback by the same route as a response from the worker. Its response code is left unset.
void HttpClient::failSoon(uint64_t id, std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    queue_.post([deliveries = deliveries_, id, response]() mutable { deliveries->deliver(id, std::move(response)); });
}

// Taking the entry out under the lock means a request completes at most once: a second delivery
// for the same id finds nothing. After shutdown the response is discarded.
void HttpClient::Deliveries::deliver(uint64_t id, HttpResponse response) {
    Pending p;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!open) return;
        auto it = pending.find(id);
        if (it == pending.end()) return;
        p = std::move(it->second);
        pending.erase(it);
    }
    logOutcome(p, response);
    // Outside the lock: the callback may start new requests or shut the client down.
    response.tag = std::move(p.tag);
    if (p.callback) p.callback(response);
}

namespace {
// "http://host:port" of a logged URL (which has no credentials or query).
std::string serverOf(const std::string& logUrl) {
    size_t scheme = logUrl.find("://");
    if (scheme == std::string::npos) return logUrl;
    return logUrl.substr(0, logUrl.find('/', scheme + 3));
}
}  // namespace

void HttpClient::Deliveries::logOutcome(const Pending& p, const HttpResponse& response) {
    std::string server = serverOf(p.logUrl);
    // A status code, even an error one, proves that the server answered, so its next outage is
    // logged in full again.
    if (response.responseCode != 0) unreachable.erase(server);
    const char* method = methodName(p.method);
    if (response.succeed) {
        logDebug("http %s %s: %ld, %zu bytes", method, p.logUrl.c_str(), response.responseCode, response.body.size());
        return;
    }
    // The insert both tests and records: the first failure without a status adds the server and is
    // logged, and repeats find it there and go to the debug log. A failure with a status, such as
    // 404, skips the insert and is logged each time.
    bool known = response.responseCode == 0 && !unreachable.insert(server).second;
    if (known || (response.responseCode == 0 && server == quietServer)) {
        logDebug("http %s %s failed: %s", method, p.logUrl.c_str(), response.error.c_str());
    } else {
        log("http %s %s failed: %s", method, p.logUrl.c_str(), response.error.c_str());
    }
}

void HttpClient::setConnectTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_.connectTimeout = timeout;
}

void HttpClient::setTotalTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_.totalTimeout = timeout;
}

// Both values change under one lock, so a request never starts with the new speed and the old
// time.
void HttpClient::setLowSpeedLimit(long bytesPerSecond, std::chrono::seconds time) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_.lowSpeedBytesPerSecond = bytesPerSecond;
    limits_.lowSpeedTime = time;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_.maxBodyBytes = bytes;
}

void HttpClient::setMaxRedirects(long count) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_.maxRedirects = count;
}

void HttpClient::setLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    limits_ = limits;
}

// Returns a copy, so the caller can use it without holding the lock.
HttpLimits HttpClient::getLimits() const {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    return limits_;
}

// Includes responses still waiting in the main thread's queue, since an entry goes only when it is
// delivered or at shutdown.
size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(deliveries_->mutex);
    return deliveries_->pending.size();
}

// May be called repeatedly, as the destructor calls it again; stop() must therefore accept a
// second call. Callbacks still pending are destroyed without being called.
void HttpClient::shutdown() {
    std::unordered_map<uint64_t, Pending> dropped;
    {
        std::lock_guard<std::mutex> lock(deliveries_->mutex);
        // Closing and emptying under the same lock leaves no gap in which start could add an entry
        // that nobody would complete.
        deliveries_->open = false;
        // Swapped out so that the callbacks are destroyed after the lock is released: whatever
        // they own may call back into the client, which would deadlock on this mutex.
        dropped.swap(deliveries_->pending);
    }
    worker_->stop();
    // dropped goes here, on the caller's thread, after the worker is gone.
}

bool HttpClient::isShutDown() const {
    std::lock_guard<std::mutex> lock(deliveries_->mutex);
    return !deliveries_->open;
}

void HttpClient::setQuietServer(const std::string& server) { deliveries_->quietServer = server; }

void HttpClient::setUserAgent(const std::string& userAgent) {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    userAgent_ = userAgent;
}

std::string HttpClient::getUserAgent() const {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    return userAgent_;
}

}  // namespace engine
