// HTTP GET requests delivered on the main thread.
#include "engine/HttpClient.h"

#include <utility>

#include "engine/HttpWorker.h"
#include "engine/Log.h"

namespace engine {

HttpClient& HttpClient::getInstance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue), deliveries_(std::make_shared<Deliveries>()) {
    // The worker only ever sees the queue and the shared deliveries, never the client itself.
    worker_ = std::make_unique<HttpWorker>([&queue, deliveries = deliveries_](uint64_t id, HttpResponse response) {
        queue.post([deliveries, id, response = std::move(response)]() mutable {
            deliveries->deliver(id, std::move(response));
        });
    });
}

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::get(const std::string& url, const std::string& tag, Callback callback) {
    uint64_t id = nextId_++;
    std::string logUrl = urlForLog(url);
    {
        std::lock_guard<std::mutex> lock(deliveries_->mutex);
        if (!deliveries_->open) {
            log("http GET %s not sent: the client is shut down", logUrl.c_str());
            return;
        }
        deliveries_->pending.emplace(id, Pending{tag, std::move(callback), std::move(logUrl)});
    }
    if (worker_->submit(HttpRequest{id, url, getLimits(), getUserAgent()})) return;
    // The worker could not take it: still complete once, on the main thread.
    HttpResponse response;
    response.error = "the HTTP worker is not running";
    queue_.post([deliveries = deliveries_, id, response]() mutable { deliveries->deliver(id, std::move(response)); });
}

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
    if (response.responseCode != 0) unreachable.erase(server);
    if (response.succeed) {
        logDebug("http GET %s: %ld, %zu bytes", p.logUrl.c_str(), response.responseCode, response.body.size());
        return;
    }
    bool known = response.responseCode == 0 && !unreachable.insert(server).second;
    if (known || (response.responseCode == 0 && server == quietServer)) {
        logDebug("http GET %s failed: %s", p.logUrl.c_str(), response.error.c_str());
    } else {
        log("http GET %s failed: %s", p.logUrl.c_str(), response.error.c_str());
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

HttpLimits HttpClient::getLimits() const {
    std::lock_guard<std::mutex> lock(limitsMutex_);
    return limits_;
}

size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(deliveries_->mutex);
    return deliveries_->pending.size();
}

void HttpClient::shutdown() {
    std::unordered_map<uint64_t, Pending> dropped;
    {
        std::lock_guard<std::mutex> lock(deliveries_->mutex);
        deliveries_->open = false;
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
