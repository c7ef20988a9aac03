// The HTTP server's connection time-outs, in this process over real sockets on 127.0.0.1, with its
// clock stepped by the test: every connection lives until just before its deadline and is closed once
// past it (a slow header, an idle keep-alive connection, the linger after a refused body, a reader
// that never reads its reply).
#include "gateway/Gateway.h"
#include "gateway/HttpServer.h"
#include "gateway/SqliteStore.h"
#include "gateway/StaticSite.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace nubo::gateway;
using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// Different time-outs, so that the deadline a connection waits for tells which one it is under.
constexpr int kReadSeconds = 5;
constexpr int kWriteSeconds = 7;
constexpr int kLingerSeconds = 2;  // the server's own, after a refused body
constexpr std::int64_t kTick = 1000;  // the sweep's, which every deadline is given on top
// The stepped clock's first reading, in milliseconds: not on a whole second, where a clock rounded
// down would stamp deadlines up to a second short.
constexpr std::int64_t kStart = 4'000'999;
// A file more than the loopback's socket buffers hold, so that its write waits for the reader.
constexpr std::size_t kBigBytes = 16u << 20;

TimePoint at(std::int64_t ms) { return TimePoint(std::chrono::duration_cast<TimePoint::duration>(milliseconds(ms))); }

// A real server on 127.0.0.1, serving on its own thread, over a fresh SQLite file and a site with one
// large file; its clock moves only when the test moves it.
class SteppedServer {
public:
    explicit SteppedServer(const testsupport::TempDir& dir) {
        std::string error;
        store_ = SqliteStore::open(dir.file("timeouts.sqlite"), error);
        EXPECT_TRUE(store_) << error;
        gateway_ = std::make_unique<Gateway>(*store_, GatewayLimits{}, GatewayClock::system());
        auto site = std::make_shared<StaticSite>();
        EXPECT_TRUE(site->load(dir.path(), error)) << error;
        ServerLimits limits;
        limits.readTimeoutSeconds = kReadSeconds;
        limits.writeTimeoutSeconds = kWriteSeconds;
        limits.accessLog = false;
        server_ = std::make_unique<HttpServer>(*gateway_, limits, 2, nullptr, [this] { return at(millis_.load()); });
        server_->setSite(std::move(site));
        EXPECT_TRUE(server_->listen("127.0.0.1:0", error)) << error;
        const std::string bound = server_->boundAddress();
        port_ = std::stoi(bound.substr(bound.rfind(':') + 1));
        thread_ = std::thread([this] { server_->run({}); });
    }
    ~SteppedServer() {
        server_->stop();
        thread_.join();
    }
    SteppedServer(const SteppedServer&) = delete;
    SteppedServer& operator=(const SteppedServer&) = delete;

    int port() const { return port_; }
    // Moves the clock to `ms` and sweeps there.
    HttpServer::Sweep sweepAt(std::int64_t ms) {
        millis_.store(ms);
        return server_->sweep();
    }
    // Sweeps, the clock left where it is, until a connection waits for the deadline `ms` (the server
    // stamps it on its own loop, a moment after the client's step); false after ten seconds.
    bool waitsFor(std::int64_t ms) {
        for (int i = 0; i < 2000; ++i) {
            if (server_->sweep().nextDeadline == at(ms)) return true;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }

private:
    std::atomic<std::int64_t> millis_{kStart};
    std::unique_ptr<SqliteStore> store_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
    std::thread thread_;
};

// A client socket with a small receive buffer (so that a reply it leaves unread stalls the server's
// write soon); every wait is bounded, for a test that fails rather than hangs.
class Client {
public:
    explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The status of the next reply, read whole (its body as Content-Length says); -1 when the
    // connection ended before it.
    int reply() {
        std::size_t end;
        while ((end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!receive()) return -1;
        const std::size_t at = in_.find("Content-Length: ");
        const std::size_t length = at < end ? std::stoul(in_.substr(at + 16)) : 0;
        while (in_.size() < end + 4 + length)
            if (!receive()) return -1;
        const int status = std::stoi(in_.substr(9, 3));
        in_.erase(0, end + 4 + length);
        return status;
    }
    // Whether the server hung up: an end of stream once everything it sent was read.
    bool endsByServer() {
        while (receive()) {
        }
        return eof_;
    }
    // Whether the server let the socket go: bytes sent now are answered with a reset.
    bool resetByServer() {
        for (int i = 0; i < 500; ++i) {
            if (!send("x")) return errno == EPIPE || errno == ECONNRESET;
            int e = 0;
            socklen_t n = sizeof e;
            pollfd p{fd_, 0, 0};
            ::poll(&p, 1, 20);
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &e, &n) == 0 && e == ECONNRESET) return true;
        }
        return false;
    }

private:
    // Some more bytes; false at the end of the stream, on an error, or after ten seconds of nothing.
    bool receive() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return false;
        char chunk[65536];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        eof_ = n == 0;
        if (n <= 0) return false;
        in_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool eof_ = false;
    std::string in_;
};

const std::string kHealth = "GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n";

struct Case {
    const char* name;
    int seconds;  // the time-out it is under
    // Brings a new connection to where it waits under that time-out.
    std::function<void(Client&)> open;
    // Steps taken while it waits (the clock moved to `start + ms` before each), before the last one.
    std::function<void(Client&, SteppedServer&, std::int64_t deadline)> meanwhile;
    // Just before the deadline: what the client does next still succeeds (none: the server's own
    // word, that it closed nothing, is all there is to see).
    std::function<bool(Client&)> goesOn;
    // Past the deadline: what the client sees of the close.
    std::function<bool(Client&)> closed;
};

class ConnectionTimeoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir_.file("index.html")) << "<!doctype html>";
        std::ofstream(dir_.file("big.bin"), std::ios::binary) << std::string(kBigBytes, 'b');
    }
    testsupport::TempDir dir_;
};

TEST_F(ConnectionTimeoutsTest, EachConnectionLivesUntilItsDeadlineAndClosesPastIt) {
    const std::string slowHeader = "GET /healthz HTTP/1.1\r\nHost: h\r\n";
    const Case cases[] = {
        {"a header sent slowly has one deadline for all of it", kReadSeconds, [](Client&) {},
         [&](Client& c, SteppedServer& s, std::int64_t deadline) {
             // A few bytes at a time, spread up to the last moment: the deadline stays where the
             // connection's first read put it.
             const std::int64_t pieces = static_cast<std::int64_t>(slowHeader.size() + 7) / 8;
             for (std::int64_t i = 0; i < pieces; ++i) {
                 ASSERT_TRUE(c.send(slowHeader.substr(static_cast<std::size_t>(i) * 8, 8)));
                 const auto sweep = s.sweepAt(kStart + (deadline - 1 - kStart) * (i + 1) / pieces);
                 EXPECT_EQ(sweep.closed, 0u);
                 EXPECT_EQ(sweep.nextDeadline, at(deadline));
             }
         },
         [](Client& c) { return c.send("\r\n") && c.reply() == 200; },
         [](Client& c) { return c.endsByServer(); }},
        {"an idle keep-alive connection waits the read time-out", kReadSeconds,
         [](Client& c) {
             ASSERT_TRUE(c.send(kHealth));
             ASSERT_EQ(c.reply(), 200);
         },
         nullptr, [](Client& c) { return c.send(kHealth) && c.reply() == 200; },
         [](Client& c) { return c.endsByServer(); }},
        {"a refused body is drained for the linger only", kLingerSeconds,
         [](Client& c) {
             ASSERT_TRUE(c.send("POST /api/gateway.php?api=SReplay.set HTTP/1.1\r\nHost: h\r\n"
                                "Content-Length: 100000000\r\n\r\n" + std::string(1000, 'r')));
             ASSERT_EQ(c.reply(), 413);
         },
         [](Client& c, SteppedServer&, std::int64_t) { ASSERT_TRUE(c.send(std::string(1000, 'r'))); }, nullptr,
         [](Client& c) { return c.resetByServer(); }},
        {"a reply never read waits the write time-out", kWriteSeconds,
         [](Client& c) { ASSERT_TRUE(c.send("GET /big.bin HTTP/1.1\r\nHost: h\r\n\r\n")); }, nullptr,
         [](Client& c) { return c.reply() == 200; },
         // Cut short: the reader gets what the kernel held, then the end, never the whole file.
         [](Client& c) { return c.reply() == -1 && c.endsByServer(); }},
    };
    for (const Case& c : cases) {
        for (const bool past : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (past ? ", past its deadline" : ", just before it"));
            // A server of its own: no other connection's deadline in the way.
            SteppedServer server(dir_);
            Client client(server.port());
            ASSERT_TRUE(client.connected());
            c.open(client);
            const std::int64_t deadline = kStart + 1000 * std::int64_t{c.seconds} + kTick;
            ASSERT_TRUE(server.waitsFor(deadline));
            if (c.meanwhile) c.meanwhile(client, server, deadline);
            if (!past) {
                const auto sweep = server.sweepAt(deadline - 1);
                EXPECT_EQ(sweep.closed, 0u);
                EXPECT_EQ(sweep.nextDeadline, at(deadline));
                if (c.goesOn) {
                    EXPECT_TRUE(c.goesOn(client));
                }
            } else {
                EXPECT_EQ(server.sweepAt(deadline).closed, 1u);
                EXPECT_TRUE(c.closed(client));
            }
        }
    }
}

}  // namespace
