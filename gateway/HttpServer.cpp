// Beast sessions, the connection registry that a stop walks, signals and the access log.
#include "gateway/HttpServer.h"

#include "gateway/Gateway.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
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
    Impl(Gateway& g, ServerLimits l) : gateway(g), limits(l), acceptor(ioc), signals(ioc, SIGINT, SIGTERM, SIGHUP) {}

    void accept();
    void closeIdle();
    void waitSignal(const std::function<void()>& onReload);

    Gateway& gateway;
    ServerLimits limits;
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::signal_set signals;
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

    // Runs on the session's strand: a connection waiting for its next request is closed at once.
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
            r.body = "{\"status\":0,\"reason\":\"malformed request\"}";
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
            r.body = "{\"status\":0,\"reason\":\"only GET\"}";
            return write(std::move(r), method_);
        }
        auto work = net::make_work_guard(server_.ioc);
        std::string target(req.target());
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
        res_.set(http::field::cache_control, "no-store");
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
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (!acceptor.is_open()) return;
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

void HttpServer::Impl::waitSignal(const std::function<void()>& onReload) {
    signals.async_wait([this, onReload](beast::error_code ec, int sig) {
        if (ec) return;
        if (sig == SIGHUP) {
            if (onReload) onReload();
            return waitSignal(onReload);
        }
        stopping = true;
        beast::error_code ignored;
        acceptor.close(ignored);
        signals.cancel(ignored);
        closeIdle();
    });
}

HttpServer::HttpServer(Gateway& gateway, ServerLimits limits) : impl_(std::make_unique<Impl>(gateway, limits)) {}

HttpServer::~HttpServer() = default;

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
    tcp::resolver resolver(impl_->ioc);
    auto results = resolver.resolve(host, port, tcp::resolver::numeric_service, ec);
    if (ec || results.empty()) {
        error = "cannot resolve " + hostPort + ": " + ec.message();
        return false;
    }
    tcp::endpoint ep = results.begin()->endpoint();
    auto& a = impl_->acceptor;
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
    return impl_->host + ":" + std::to_string(impl_->acceptor.local_endpoint(ec).port());
}

void HttpServer::run(int threads, const std::function<void()>& onReload) {
    impl_->waitSignal(onReload);
    impl_->accept();
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    for (auto& t : pool) t.join();
}

void HttpServer::stop() {
    net::post(impl_->ioc, [this] {
        impl_->stopping = true;
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->signals.cancel(ignored);
        impl_->closeIdle();
    });
}

}  // namespace nubo::gateway
