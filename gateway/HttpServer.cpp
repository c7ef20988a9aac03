// Beast sessions, the connection registry that a stop walks, signals and the access log.
#include "gateway/HttpServer.h"

#include "gateway/ClientAddress.h"
#include "gateway/Gateway.h"
#include "gateway/JsonText.h"
#include "gateway/Metrics.h"
#include "gateway/ReplyHead.h"
#include "gateway/StaticSite.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <limits>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include <sys/resource.h>

namespace nubo::gateway {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Connections picked to make room close on their own loops, a little later: at most this many are
// still open at once, beside the cap, before accepting waits for them to be gone.
constexpr std::size_t kClosingSlack = 16;

// How many connections may be open at once: below the descriptor limit by a margin for the database,
// the event loops, the logs and the content files, so that no accept ever fails for lack of one.
std::size_t connectionCap(std::size_t wanted, std::size_t loops, std::size_t reserved) {
    rlimit r{};
    std::size_t limit = 1024;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY) limit = static_cast<std::size_t>(r.rlim_cur);
    std::size_t reserve = std::max<std::size_t>(48 + 4 * loops + reserved + kClosingSlack, limit / 8);
    std::size_t cap = limit > reserve + 8 ? limit - reserve : 8;
    return wanted > 0 ? std::min(wanted, cap) : cap;
}

// By the errno alone: an accept fails with the system's codes, and comparing whole error codes runs
// through the categories' virtual calls for nothing.
bool outOfDescriptors(const beast::error_code& ec) {
    const int e = ec.value();
    return ec && (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM);
}

// After refusing a body unread: how long and how much more of it is read and dropped before closing.
constexpr int lingerSeconds = 2;
constexpr std::size_t maxLingerBytes = 32u << 20;

// The sweep's tick. Deadlines are stamped with the clock as the last sweep read it, in milliseconds:
// rounded down to whole seconds the stamp could lag the real time by up to two seconds, one more
// than the tick a deadline is given on top, and a time-out would end up to a second early.
constexpr std::int64_t kSweepMillis = 1000;

std::int64_t millisOf(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::chrono::steady_clock::time_point timeOf(std::int64_t millis) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::milliseconds(millis)));
}

}  // namespace

class Session;

struct HttpServer::Impl {
    using Guard = net::executor_work_guard<net::io_context::executor_type>;

    Impl(Gateway& g, ServerLimits l, int threads, Metrics* m, HttpServer::Clock c)
        : gateway(g), limits(l), log(l.logFormat, l.accessLog), metrics(m), clock(std::move(c)), now(millisOf(clock())) {
        for (int i = 0; i < std::max(threads, 1); ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            guards.push_back(net::make_work_guard(*contexts.back()));
        }
        acceptor.emplace(*contexts[0]);
        acceptPause.emplace(*contexts[0]);
        sweepTimer.emplace(*contexts[0]);
        signals.emplace(*contexts[0], SIGINT, SIGTERM, SIGHUP);
        maxConnections = connectionCap(l.maxConnections, contexts.size(), l.reservedDescriptors);
    }

    // Connections taken from the listen queue in one turn of the accepting loop, at most.
    static constexpr int drainPerTurn = 64;

    // Accepts the next connection, unless accepting waits for connections picked to close.
    void accept();
    void onAccepted(beast::error_code ec, tcp::socket socket);
    // Admits a connection accepted on `nextLoop()`, and moves on to the next loop.
    void admitNext(tcp::socket socket);
    // The loop the next connection is served on: each in turn.
    net::io_context& nextLoop() { return *contexts[nextContext % contexts.size()]; }
    // Out of descriptors: accept again after a pause, doubling up to a second, with one log line.
    void backOff();
    void resumeAccepting();
    // Serves a new connection, or closes it when at the cap and no idle one can make room.
    void admit(tcp::socket socket);
    // Whether as many picked connections are still open as the slack allows: then accepting waits
    // until one of them is gone (and true is returned), so that open connections never pass the cap
    // plus that slack, which the descriptor limit was sized for.
    bool waitForClosing();
    // A session is gone (its destructor): its place is free, and accepting resumes if it waited.
    void forget(Session* session);
    // Closes the connection that has waited longest for its next request; false when none waits or
    // the slack of connections still closing is used up.
    bool closeOldestIdle();
    void closeIdle();
    // Once a second: the clock moves on, and every connection past its deadline (a read, a write or
    // the linger after a refused body that took too long) is closed on its own loop. One walk of the
    // connections a second instead of a timer armed and cancelled around every read and write.
    void sweep();
    // One such walk, on the first loop.
    HttpServer::Sweep closeOverdue();
    void shutDown();
    void waitSignal(const std::function<void()>& onReload);

    Gateway& gateway;
    ServerLimits limits;
    GatewayLog log;
    Metrics* metrics;
    HttpServer::Clock clock;
    std::atomic<std::int64_t> now;  // milliseconds of `clock` when the last sweep read it
    std::shared_ptr<const StaticSite> site;  // the browser build's files, when served
    // One event loop per thread, each with its own connections: no loop is shared between threads, so
    // a busy connection never waits on another thread's lock of the loop.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<Guard> guards;  // keep idle loops running until the stop
    std::size_t nextContext = 0;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> sweepTimer;
    std::optional<net::steady_timer> acceptPause;  // the back-off while descriptors run out
    std::chrono::milliseconds pause{0};
    bool pauseLogged = false;
    std::chrono::steady_clock::time_point lastPauseLog{};
    std::size_t maxConnections = 0;
    std::optional<net::signal_set> signals;
    std::string host;
    std::atomic<bool> stopping{false};
    std::mutex sessionsMutex;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    std::size_t closing = 0;     // sessions picked to make room and not yet gone (under sessionsMutex)
    bool waitingForRoom = false;  // accepting waits for one of them to go (under sessionsMutex)
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl& server) : socket_(std::move(socket)), server_(server) {
        beast::error_code ec;
        auto ep = socket_.remote_endpoint(ec);
        peer_ = ec ? "-" : ep.address().to_string();
        client_ = peer_;
    }
    ~Session() { server_.forget(this); }

    void start() {
        {
            std::lock_guard lock(server_.sessionsMutex);
            server_.sessions.emplace(this, weak_from_this());
        }
        net::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->read(); });
    }

    // When the read, write or linger under way must be done by, as the server's `now` counts; 0 for
    // none. Any thread.
    std::int64_t deadline() const { return deadline_.load(std::memory_order_relaxed); }
    bool late(std::int64_t now) const {
        const std::int64_t d = deadline();
        return d != 0 && d <= now;
    }
    // Closes the connection on its own loop if it is still late there: what it waited for is aborted.
    void closeIfLate() {
        net::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->late(self->server_.now.load(std::memory_order_relaxed))) self->close();
        });
    }

    // Runs on the session's own loop: a connection waiting for its next request is closed at once.
    void closeIfIdle() {
        net::post(socket_.get_executor(), [self = shared_from_this()] {
            if (!self->busy_) self->close();
        });
    }

    // Read by the acceptor when the connection cap is reached: whether this one waits for a request,
    // since when, and whether it was already picked to close.
    bool idle() const { return !busyFlag_.load(std::memory_order_relaxed); }
    std::int64_t idleSince() const { return idleSince_.load(std::memory_order_relaxed); }
    // Picked under the server's sessionsMutex, with the count of picked sessions; the session's own
    // loop sees it at the latest in the close that the pick posts.
    bool picked() const { return picked_.load(std::memory_order_relaxed); }
    // A session that turned busy before the close reached it closes once its reply is written.
    void pickToClose() {
        picked_.store(true, std::memory_order_relaxed);
        closeIfIdle();
    }

private:
    // The next read, write or linger may take `seconds`, and a moment more: the server's `now` lags the
    // real clock by up to a sweep's tick, so the deadline is a tick later than `now` says. It ends
    // between its time and two ticks later.
    void expireIn(int seconds) {
        deadline_.store(server_.now.load(std::memory_order_relaxed) + std::int64_t{seconds} * 1000 + kSweepMillis,
                        std::memory_order_relaxed);
    }
    // A request being answered has no deadline of its own (a login waits for its hash, a write for its
    // commit); its reply's write has.
    void noDeadline() { deadline_.store(0, std::memory_order_relaxed); }

    void setBusy(bool busy) {
        busy_ = busy;
        busyFlag_.store(busy, std::memory_order_relaxed);
        if (!busy) idleSince_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }

    void read() {
        if (server_.stopping || picked()) return close();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
        // No body is ever read, but a body announced with a method that has none here is a 405, not
        // an error while reading the header: the limit of 0 applies once the header was looked at.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        // One deadline for the whole header (and a body after it): a client sending it byte by byte
        // gains nothing by that.
        expireIn(server_.limits.readTimeoutSeconds);
        // The header first: a request can be refused for its method or framing before any body is read.
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    static bool gone(const beast::error_code& ec) {
        return ec == http::error::end_of_stream || ec == net::error::operation_aborted;
    }

    // Too long a header, a body, or plain garbage: say so once and hang up.
    void refuseMalformed(int status, const char* reason, const std::string& method) {
        GatewayReply r;
        r.status = status;
        r.body = JsonText::status(0, reason);
        keepAlive_ = false;
        write(std::move(r), method);
    }

    void onHeader(beast::error_code ec) {
        if (gone(ec)) return close();
        setBusy(true);
        started_ = std::chrono::steady_clock::now();
        if (ec) return refuseMalformed(ec == http::error::header_limit ? 431 : 400, "malformed request", "-");
        auto& req = parser_->get();
        client_ = clientOf(req);
        keepAlive_ = req.keep_alive();
        head_ = req.method() == http::verb::head;
        method_ = std::string(req.method_string());
        if (const char* why = framingFault(req)) return refuseMalformed(400, why, method_);
        if (req.method() == http::verb::post && Gateway::takesBody(std::string(req.target()))) return readBody();
        if (req.method() != http::verb::get && !head_) {
            // Its body (if any) is never read, so the connection cannot carry another request.
            if (!parser_->is_done()) keepAlive_ = false;
            GatewayReply r;
            r.status = 405;
            r.body = JsonText::status(0, "only GET");
            return write(std::move(r), method_);
        }
        if (parser_->is_done()) return onRead({});
        parser_->body_limit(0);
        // A GET may still announce an empty chunked body; anything in it is refused by the limit.
        http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code e, std::size_t) {
            if (e == net::error::operation_aborted) return self->close();
            self->onRead(e);
        });
    }

    // The replay request's body: its length announced and within the cap before any of it is read.
    void readBody() {
        auto& req = parser_->get();
        const auto length = parser_->content_length();
        if (req.chunked() || !length) return refuseBody(411, "Content-Length required (no chunked body)");
        if (*length > server_.limits.bodyBytes)
            return refuseBody(413, "replay larger than " + std::to_string(server_.limits.bodyBytes) + " bytes");
        if (parser_->is_done()) return onBody({});
        const bool waitsForWord = beast::iequals(req[http::field::expect], "100-continue");
        bodyParser_.emplace(std::move(*parser_));
        bodyParser_->body_limit(server_.limits.bodyBytes);
        if (waitsForWord) {
            // The client waits for a word before it sends the body.
            interim_ = {http::status::continue_, 11};
            return http::async_write(socket_, interim_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->close();
                self->readBodyBytes();
            });
        }
        readBodyBytes();
    }

    void readBodyBytes() {
        http::async_read(socket_, buffer_, *bodyParser_, [self = shared_from_this()](beast::error_code e, std::size_t) {
            if (e == net::error::operation_aborted) return self->close();
            self->onBody(e);
        });
    }

    void onBody(beast::error_code ec) {
        if (ec) return refuseMalformed(400, "malformed request", method_);
        noDeadline();
        std::string target(bodyParser_ ? bodyParser_->get().target() : parser_->get().target());
        std::string body = bodyParser_ ? std::move(bodyParser_->get().body()) : std::string();
        bodyParser_.reset();
        auto work = net::make_work_guard(socket_.get_executor());
        server_.gateway.handleReplay(target, client_, std::move(body), [self = shared_from_this(), work](GatewayReply r) mutable {
            net::post(self->socket_.get_executor(), [self, r = std::move(r)]() mutable {
                self->write(std::move(r), self->method_);
            });
        });
    }

    // A body left unread: the reply goes out, then what the client still sends is read and dropped for
    // a moment, so that it sees the reply rather than a reset.
    void refuseBody(int status, const std::string& reason) {
        GatewayReply r;
        r.status = status;
        r.api = "SReplay.set";
        r.body = JsonText::status(0, reason);
        keepAlive_ = false;
        linger_ = true;
        write(std::move(r), method_);
    }

    void lingerThenClose() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        expireIn(lingerSeconds);
        discard(0);
    }

    void discard(std::size_t dropped) {
        socket_.async_read_some(buffer_.prepare(16384), [self = shared_from_this(), dropped](beast::error_code ec, std::size_t n) {
            if (ec || dropped + n > maxLingerBytes) return self->close();
            self->discard(dropped + n);
        });
    }

    // The peer, or behind a trusted front the client it forwarded (every header line of a kind, in order).
    std::string clientOf(const http::request<http::empty_body>& req) const {
        if (server_.limits.trustedProxies.empty()) return peer_;
        auto joined = [&](beast::string_view f) {
            std::string all;
            for (auto [it, end] = req.equal_range(f); it != end; ++it) {
                if (!all.empty()) all += ',';
                all.append(it->value().data(), it->value().size());
            }
            return all;
        };
        return ClientAddress::resolve(peer_, joined("X-Forwarded-For"), joined("Forwarded"),
                                      server_.limits.trustedProxies);
    }

    // What makes a request's framing doubtful (RFC 9112): a transfer coding other than exactly
    // "chunked" (a front and this server could read the body differently), and an HTTP/1.1 request
    // without exactly one Host.
    static const char* framingFault(const http::request<http::empty_body>& req) {
        auto te = req.equal_range(http::field::transfer_encoding);
        if (te.first != te.second && (std::next(te.first) != te.second || te.first->value() != "chunked"))
            return "unsupported transfer coding";
        if (req.version() >= 11 && req.count(http::field::host) != 1) return "missing host";
        return nullptr;
    }

    void onRead(beast::error_code ec) {
        if (ec) return refuseMalformed(400, "malformed request", method_);
        noDeadline();
        auto& req = parser_->get();
        std::string target(req.target());
        if (server_.metrics && (target == "/metrics" || target.starts_with("/metrics?"))) return metricsPage();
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
        auto work = net::make_work_guard(socket_.get_executor());
        server_.gateway.handle(target, client_, [self = shared_from_this(), work](GatewayReply r) mutable {
            // Answered at once (a cached list) it is written at once; from another thread it is posted.
            net::dispatch(self->socket_.get_executor(), [self, r = std::move(r)]() mutable {
                self->write(std::move(r), self->method_);
            });
        });
    }

    // Only for the clients of --metrics-from (the forwarded client behind a trusted front).
    void metricsPage() {
        GatewayReply r;
        r.api = "metrics";
        if (!server_.limits.metricsFrom.contains(client_)) {
            r.status = 403;
            r.body = JsonText::status(0, "forbidden");
            return write(std::move(r), method_);
        }
        Metrics::Readings now;
        {
            std::lock_guard lock(server_.sessionsMutex);
            now.openConnections = static_cast<double>(server_.sessions.size());
        }
        now.hashQueueLength = static_cast<double>(server_.gateway.hashQueueLength());
        now.failedLogins = server_.gateway.failedLogins();
        now.topListRenewals = server_.gateway.topListRenewals();
        r.contentType = Metrics::contentType;
        r.body = server_.metrics->render(now);
        write(std::move(r), method_);
    }

    void write(GatewayReply r, const std::string& method) {
        bool keep = keepAlive_ && !server_.stopping && !picked();
        ReplyHead::render(r, keep, replyHead_);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
        server_.log.request(client_, method, r, ms);
        body_ = std::move(r.body);
        sharedBody_ = std::move(r.sharedBody);
        if (server_.metrics) server_.metrics->request(r.api, r.status, ms / 1000);
        expireIn(server_.limits.writeTimeoutSeconds);
        // The head and the body in one gather write: no serializer, no copy of the body.
        const net::const_buffer body = sharedBody_ ? net::buffer(std::as_const(*sharedBody_)) : net::buffer(std::as_const(body_));
        std::array<net::const_buffer, 2> bytes{net::buffer(replyHead_), head_ ? net::const_buffer() : body};
        net::async_write(socket_, bytes, [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
            self->setBusy(false);
            if (!ec && !keep && self->linger_) return self->lingerThenClose();
            if (ec || !keep) return self->close();
            self->read();
        });
    }

    void close() {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        socket_.close(ec);
    }

    tcp::socket socket_;
    HttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<http::request_parser<http::string_body>> bodyParser_;  // a replay's, once its header passed
    http::response<http::empty_body> interim_;  // "100 Continue"
    std::string replyHead_;  // the reply's status line and headers, kept for its write
    std::string body_;       // and its body
    std::shared_ptr<const std::string> sharedBody_;  // or the body a cache holds
    std::string peer_;
    std::string client_;  // the peer, or the client a trusted front forwarded for this request
    std::string method_ = "GET";
    bool busy_ = false;  // the session's own loop only
    std::atomic<bool> busyFlag_{false};
    std::atomic<std::int64_t> idleSince_{std::chrono::steady_clock::now().time_since_epoch().count()};
    std::atomic<bool> picked_{false};
    std::atomic<std::int64_t> deadline_{0};  // by the server's `now`; 0 for none
    bool keepAlive_ = true;
    bool linger_ = false;  // a body was left unread: drain a little of it before closing
    bool head_ = false;
    std::chrono::steady_clock::time_point started_;
};

void HttpServer::Impl::accept() {
    if (!acceptor->is_open() || stopping || waitForClosing()) return;
    acceptor->async_accept(nextLoop(), [this](beast::error_code ec, tcp::socket socket) { onAccepted(ec, std::move(socket)); });
}

void HttpServer::Impl::onAccepted(beast::error_code ec, tcp::socket socket) {
    if (!acceptor->is_open() || stopping) return;
    if (outOfDescriptors(ec)) return backOff();
    resumeAccepting();
    // Any other failure (a reset before accept) concerns that one connection only.
    if (!ec) admitNext(std::move(socket));
    // Then what else already waits in the listen queue, without blocking (the acceptor is
    // non-blocking) and at most `drainPerTurn`, so the requests of this loop's own connections are not
    // held up by a crowd of newcomers, nor newcomers by the loop's requests.
    for (int i = 0; i < drainPerTurn; ++i) {
        if (waitForClosing()) return;
        beast::error_code e;
        tcp::socket next = acceptor->accept(nextLoop(), e);
        if (e == net::error::would_block || e == net::error::try_again) break;
        if (outOfDescriptors(e)) return backOff();
        if (!e) admitNext(std::move(next));
    }
    accept();
}

void HttpServer::Impl::admitNext(tcp::socket socket) {
    ++nextContext;
    admit(std::move(socket));
}

void HttpServer::Impl::backOff() {
    // The waiting connection stays in the backlog and the listening socket stays readable: trying
    // again at once would spin. Free a descriptor and wait, longer each time, up to a second.
    // One line when it starts (at most one a minute, however often it comes and goes).
    auto now = std::chrono::steady_clock::now();
    if (pause.count() == 0 && !pauseLogged && now - lastPauseLog >= std::chrono::minutes(1)) {
        std::fprintf(stderr, "nubo-gateway: out of file descriptors, accepting more slowly\n");
        pauseLogged = true;
        lastPauseLog = now;
    }
    pause = std::min<std::chrono::milliseconds>(std::max<std::chrono::milliseconds>(pause * 2, std::chrono::milliseconds(10)),
                                                std::chrono::seconds(1));
    closeOldestIdle();
    acceptPause->expires_after(pause);
    acceptPause->async_wait([this](beast::error_code e) {
        if (!e) accept();
    });
}

void HttpServer::Impl::resumeAccepting() {
    if (pause.count() == 0) return;
    if (pauseLogged) std::fprintf(stderr, "nubo-gateway: accepting again\n");
    pauseLogged = false;
    pause = std::chrono::milliseconds(0);
}

bool HttpServer::Impl::waitForClosing() {
    std::lock_guard lock(sessionsMutex);
    waitingForRoom = closing >= kClosingSlack;
    return waitingForRoom;
}

void HttpServer::Impl::forget(Session* session) {
    std::lock_guard lock(sessionsMutex);
    sessions.erase(session);
    // The last one gone after a stop: nothing is left to sweep, and the first loop may end.
    if (stopping && sessions.empty()) net::post(*contexts[0], [this] { sweepTimer->cancel(); });
    if (!session->picked()) return;
    --closing;
    if (!waitingForRoom) return;
    waitingForRoom = false;
    net::post(*contexts[0], [this] { accept(); });
}

void HttpServer::Impl::admit(tcp::socket socket) {
    bool room;
    {
        // The ones picked to make room are on their way out: their places are already given.
        std::lock_guard lock(sessionsMutex);
        room = sessions.size() - closing < maxConnections;
    }
    // At the cap the connection that has waited longest for a request makes room; when every one
    // is busy the newcomer is turned away rather than running the process out of descriptors.
    if (room || closeOldestIdle()) {
        std::make_shared<Session>(std::move(socket), *this)->start();
    } else {
        beast::error_code ignored;
        socket.close(ignored);
    }
}

bool HttpServer::Impl::closeOldestIdle() {
    // Only the acceptor's loop picks, so a session picked once (and still closing) is simply skipped.
    // The sessions are held here past the lock: the last reference to one may be ours, and its
    // destructor takes the same lock.
    std::vector<std::shared_ptr<Session>> live;
    std::shared_ptr<Session> oldest;
    {
        std::lock_guard lock(sessionsMutex);
        if (closing >= kClosingSlack) return false;
        live.reserve(sessions.size());
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
        for (auto& s : live)
            if (s->idle() && !s->picked() && (!oldest || s->idleSince() < oldest->idleSince())) oldest = s;
        if (!oldest) return false;
        ++closing;
        oldest->pickToClose();
    }
    return true;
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

HttpServer::Sweep HttpServer::Impl::closeOverdue() {
    const std::int64_t t = millisOf(clock());
    now.store(t, std::memory_order_relaxed);
    std::vector<std::shared_ptr<Session>> overdue;
    std::int64_t next = 0;
    {
        // As in closeOldestIdle: the sessions are let go past the lock.
        std::lock_guard lock(sessionsMutex);
        for (auto& [raw, weak] : sessions) {
            if (raw->late(t)) {
                if (auto s = weak.lock()) overdue.push_back(std::move(s));
            } else if (const std::int64_t d = raw->deadline(); d != 0 && (next == 0 || d < next)) {
                next = d;
            }
        }
    }
    for (auto& s : overdue) s->closeIfLate();
    HttpServer::Sweep done;
    done.closed = overdue.size();
    if (next != 0) done.nextDeadline = timeOf(next);
    return done;
}

void HttpServer::Impl::sweep() {
    closeOverdue();
    {
        // After a stop the sweep goes on while connections finish (a stalled write still times out).
        std::lock_guard lock(sessionsMutex);
        if (stopping && sessions.empty()) return;
    }
    sweepTimer->expires_after(std::chrono::milliseconds(kSweepMillis));
    sweepTimer->async_wait([this](beast::error_code ec) {
        if (!ec) sweep();
    });
}

void HttpServer::Impl::shutDown() {
    stopping = true;
    beast::error_code ignored;
    acceptor->close(ignored);
    acceptPause->cancel();
    signals->cancel(ignored);
    closeIdle();
    {
        std::lock_guard lock(sessionsMutex);
        if (sessions.empty()) sweepTimer->cancel();
    }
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

HttpServer::HttpServer(Gateway& gateway, ServerLimits limits, int threads, Metrics* metrics, Clock clock)
    : impl_(std::make_unique<Impl>(gateway, limits, threads, metrics, std::move(clock))) {}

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
        a.listen(net::socket_base::max_listen_connections, ec) || a.non_blocking(true, ec)) {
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
    impl_->sweep();
    impl_->accept();
    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < impl_->contexts.size(); ++i) pool.emplace_back([this, i] { impl_->contexts[i]->run(); });
    impl_->contexts[0]->run();
    for (auto& t : pool) t.join();
}

void HttpServer::stop() {
    net::post(*impl_->contexts[0], [this] { impl_->shutDown(); });
}

HttpServer::Sweep HttpServer::sweep() {
    std::promise<Sweep> done;
    auto result = done.get_future();
    net::post(*impl_->contexts[0], [this, &done] { done.set_value(impl_->closeOverdue()); });
    return result.get();
}

}  // namespace nubo::gateway
