// The HTTP side of a real nubo-gateway: request framing, methods, and the connection cap under a small
// descriptor limit.
#include "GatewayFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gatewaytest {

namespace {

// A connected socket that sends nothing: an idle client.
class IdleClient {
public:
    explicit IdleClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~IdleClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    IdleClient(const IdleClient&) = delete;
    IdleClient& operator=(const IdleClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // True once the server hung up, waiting up to `ms` for it.
    bool closedByServer(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_DONTWAIT) == 0;
    }

private:
    int fd_;
};

}  // namespace

class GatewayServerTest : public GatewayFixture {};

TEST_P(GatewayServerTest, DoubtfulFramingIs400AndOtherMethods405) {
    auto g = start();
    ASSERT_TRUE(g->ok());
    struct Case {
        const char* request;
        int status;
    };
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n", 200},
        {"GET /healthz HTTP/1.0\r\n\r\n", 200},  // HTTP/1.0 needs no Host
        {"GET /healthz HTTP/1.1\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 200},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: Chunked\r\n\r\n0\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: identity\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"GET /healthz HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc", 400},  // no GET has a body here
        {"POST /api/gateway.php?api=SUser.getrandom HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", 405},
        {"POST /healthz HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 405},
        {"PUT /healthz HTTP/1.1\r\nHost: h\r\n\r\n", 405},
        {"DELETE /healthz HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx", 405},
    };
    for (const auto& c : cases) EXPECT_EQ(rawRequest(g->port(), c.request).status, c.status) << c.request;
    EXPECT_EQ(g->get("/healthz").status, 200);
    EXPECT_EQ(g->stop(SIGTERM), 0);
}

TEST_P(GatewayServerTest, IdleConnectionsPastTheCapCloseOldestFirstAndServingGoesOn) {
    // 128 descriptors: a few more idle clients than fit, then requests must still be answered.
    auto g = std::make_unique<GatewayProcess>(std::vector<std::string>{"--db", db(), "--rate-limit", "0", "--threads", "2"},
                                              logFile(), std::vector<std::string>{"prlimit", "--nofile=128:128", "--"});
    ASSERT_TRUE(g->ok()) << readFile(logFile());
    std::vector<std::unique_ptr<IdleClient>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<IdleClient>(g->port()));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g->get("/healthz").status, 200) << i;
    EXPECT_EQ(g->get("/api/gateway.php?api=SDailyReward.getCurrentTimeInSeconds").status, 200);
    // The first ones waited longest: they made room. The newest are still open.
    EXPECT_TRUE(idle.front()->closedByServer(10000));
    EXPECT_FALSE(idle.back()->closedByServer(0));
    EXPECT_EQ(g->stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayServerTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest
