// Beast sessions, the connection registry that a stop walks, signals and the access log.
#include "gateway/HttpServer.h"

#include "gateway/Gateway.h"
#include "gateway/JsonText.h"
#include "gateway/StaticSite.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace nubo::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

void writeAccessLine(const std::string& client, const char* method, const GatewayReply& r, double ms) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    char line[512];
    int n = std::snprintf(line, sizeof line, "%s %s %s %s %s %d %.3fms\n", when, client.c_str(), method,
                          r.api.c_str(), r.gameId.c_str(), r.status, ms);
    if (n > 0) std::fwrite(line, 1, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1), stderr);
}

}  // namespace

class Session;

struct HttpServer::Impl {
    using Guard = net::executor_work_guard<net::io_context::executor_type>;

    Impl(Gateway& g, ServerLimits l, int threads) : gateway(g), limits(l) {
        for (int i = 0; i < std::max(threads, 1); ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            guards.push_back(net::make_work_guard(*contexts.back()));
        }
        acceptor.emplace(*contexts[0]);
        signals.emplace(*contexts[0], SIGINT, SIGTERM, SIGHUP);
    }

    void accept();
    void closeIdle();
    void shutDown();
    void waitSignal(const std::function<void()>& onReload);

    Gateway& gateway;
    ServerLimits limits;
    std::shared_ptr<const StaticSite> site;  // the browser build's files, when served
    // One event loop per thread, each with its own connections: no loop is shared between threads, so
    // a busy connection never waits on another thread's lock of the loop.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<Guard> guards;  // keep idle loops running until the stop
    std::size_t nextContext = 0;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::signal_set> signals;
    std::string host;
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
        beast::error_code ec;
        auto ep = stream_.socket().remote_endpoint(ec);
        client_ = ec ? "-" : ep.address().to_string();
    }
    ~Session() {
        std::lock_guard lock(server_.sessionsMutex);
        server_.sessions.erase(this);
    }

    void start() {
        {
            std::lock_guard lock(server_.sessionsMutex);
            server_.sessions.emplace(this, weak_from_this());
        }
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

    // Runs on the session's own loop: a connection waiting for its next request is closed at once.
    void closeIfIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (!self->busy_) self->close();
        });
    }

private:
    void read() {
        if (server_.stopping) return close();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
        parser_->body_limit(0);
        stream_.expires_after(std::chrono::seconds(server_.limits.readTimeoutSeconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted)
            return close();
        busy_ = true;
        started_ = std::chrono::steady_clock::now();
        if (ec) {
            // Too long a header, a body, or plain garbage: say so once and hang up.
            GatewayReply r;
            r.status = ec == http::error::header_limit ? 431 : 400;
            r.body = JsonText::status(0, "malformed request");
            keepAlive_ = false;
            return write(std::move(r), "-");
        }
        auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        head_ = req.method() == http::verb::head;
        method_ = std::string(req.method_string());
        if (req.method() != http::verb::get && !head_) {
            GatewayReply r;
            r.status = 405;
            r.body = JsonText::status(0, "only GET");
            return write(std::move(r), method_);
        }
        std::string target(req.target());
        if (server_.site) {
            std::string_view path(target);
            path = path.substr(0, path.find('?'));
            auto encoding = req[http::field::accept_encoding];
            if (auto page = server_.site->serve(path, std::string_view(encoding.data(), encoding.size()))) {
                GatewayReply r;
                r.status = page->status;
                r.contentType = std::move(page->contentType);
                r.body = std::move(page->body);
                r.headers = std::move(page->headers);
                r.api = "web";
                return write(std::move(r), method_);
            }
        }
        auto work = net::make_work_guard(stream_.get_executor());
        server_.gateway.handle(target, client_, [self = shared_from_this(), work](GatewayReply r) mutable {
            net::post(self->stream_.get_executor(), [self, r = std::move(r)]() mutable {
                self->write(std::move(r), self->method_);
            });
        });
    }

    void write(GatewayReply r, const std::string& method) {
        res_ = {};
        res_.version(11);
        res_.result(static_cast<http::status>(r.status));
        res_.set(http::field::server, "nubo-gateway");
        res_.set(http::field::content_type, r.contentType);
        res_.set(http::field::cache_control, r.cacheControl);
        for (const auto& [name, value] : r.headers) res_.set(name, value);
        if (r.status == 429) res_.set(http::field::retry_after, "1");
        bool keep = keepAlive_ && !server_.stopping;
        res_.keep_alive(keep);
        res_.content_length(r.body.size());
        if (!head_) res_.body() = std::move(r.body);
        if (server_.limits.accessLog) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
            writeAccessLine(client_, method.c_str(), r, ms);
        }
        stream_.expires_after(std::chrono::seconds(server_.limits.writeTimeoutSeconds));
        serializer_.emplace(res_);
        http::async_write(stream_, *serializer_, [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
            self->busy_ = false;
            if (ec || !keep) return self->close();
            self->read();
        });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    beast::tcp_stream stream_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    http::response<http::string_body> res_;
    std::optional<http::response_serializer<http::string_body>> serializer_;
    std::string client_;
    std::string method_ = "GET";
    bool busy_ = false;
    bool keepAlive_ = true;
    bool head_ = false;
    std::chrono::steady_clock::time_point started_;
};

void HttpServer::Impl::accept() {
    auto& target = *contexts[nextContext++ % contexts.size()];
    acceptor->async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (!acceptor->is_open()) return;
            // Out of descriptors or a reset before accept: keep serving the others.
        } else {
            std::make_shared<Session>(std::move(socket), *this)->start();
        }
        accept();
    });
}

void HttpServer::Impl::closeIdle() {
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
    }
    for (auto& s : live) s->closeIfIdle();
}

void HttpServer::Impl::shutDown() {
    stopping = true;
    beast::error_code ignored;
    acceptor->close(ignored);
    signals->cancel(ignored);
    closeIdle();
    // Loops now end once their last connection is done.
    for (auto& g : guards) g.reset();
}

void HttpServer::Impl::waitSignal(const std::function<void()>& onReload) {
    signals->async_wait([this, onReload](beast::error_code ec, int sig) {
        if (ec) return;
        if (sig == SIGHUP) {
            if (onReload) onReload();
            return waitSignal(onReload);
        }
        shutDown();
    });
}

HttpServer::HttpServer(Gateway& gateway, ServerLimits limits, int threads)
    : impl_(std::make_unique<Impl>(gateway, limits, threads)) {}

HttpServer::~HttpServer() = default;

void HttpServer::setSite(std::shared_ptr<const StaticSite> site) { impl_->site = std::move(site); }

bool HttpServer::listen(const std::string& hostPort, std::string& error) {
    std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos) {
        error = "--listen wants HOST:PORT";
        return false;
    }
    std::string host = hostPort.substr(0, colon);
    std::string port = hostPort.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    beast::error_code ec;
    tcp::resolver resolver(*impl_->contexts[0]);
    auto results = resolver.resolve(host, port, tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) {
        error = "cannot resolve " + hostPort + ": " + ec.message();
        return false;
    }
    tcp::endpoint ep = results.begin()->endpoint();
    auto& a = *impl_->acceptor;
    if (a.open(ep.protocol(), ec) || a.set_option(net::socket_base::reuse_address(true), ec) || a.bind(ep, ec) ||
        a.listen(net::socket_base::max_listen_connections, ec)) {
        error = "cannot listen on " + hostPort + ": " + ec.message();
        return false;
    }
    impl_->host = ep.address().is_v6() ? "[" + host + "]" : host;
    return true;
}

std::string HttpServer::boundAddress() const {
    beast::error_code ec;
    return impl_->host + ":" + std::to_string(impl_->acceptor->local_endpoint(ec).port());
}

void HttpServer::run(const std::function<void()>& onReload) {
    impl_->waitSignal(onReload);
    impl_->accept();
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < impl_->contexts.size(); ++i) pool.emplace_back([this, i] { impl_->contexts[i]->run(); });
    impl_->contexts[0]->run();
    for (auto& t : pool) t.join();
}

void HttpServer::stop() {
    net::post(*impl_->contexts[0], [this] { impl_->shutDown(); });
}

}  // namespace nubo::gateway
