// The HTTP side of a real nubo-gateway: request framing, methods, and the connection cap under a small
// descriptor limit.
#include "GatewayFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
#ifdef __SANITIZE_ADDRESS__
    // As below: 128 descriptors leave the sanitizers' runtime too few of its own once the cap is
    // reached, and it stops the process. The plain build runs this case.
    GTEST_SKIP() << "not under the sanitizers: their runtime needs descriptors of its own";
#endif
    // 128 descriptors: a few more idle clients than fit, then requests must still be answered. A large
    // database pool (PostgreSQL's sockets) must come out of the connection cap, not out of the margin.
    auto g = std::make_unique<GatewayProcess>(std::vector<std::string>{"--db", db(), "--rate-limit", "0", "--threads", "2",
                                                                       "--db-connections", "40"},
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
    // The cap held however late the loops got to closing the ones picked: never out of descriptors.
    const std::string log = readFile(logFile());
    EXPECT_EQ(log.find("out of file descriptors"), std::string::npos) << log;
}

TEST_P(GatewayServerTest, OutOfDescriptorsTheGatewayBacksOffAndStillAnswers) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own runtime needs descriptors too: starved of them it reports type errors inside
    // Boost's error categories and stops the process. The plain build runs this case.
    GTEST_SKIP() << "not under the sanitizers: their runtime needs descriptors of its own";
#endif
    // 20 descriptors: fewer than the connection cap's margin needs, so accepting runs out of them (two
    // database connections and the poller's leave room to start).
    auto g = std::make_unique<GatewayProcess>(std::vector<std::string>{"--db", db(), "--rate-limit", "0", "--threads", "1",
                                                                       "--db-connections", "2"},
                                              logFile(), std::vector<std::string>{"prlimit", "--nofile=20:20", "--"});
    ASSERT_TRUE(g->ok()) << readFile(logFile());
    std::vector<std::unique_ptr<IdleClient>> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<IdleClient>(g->port()));
    // Answered (a database that cannot open a reader for lack of descriptors says 503), not stuck.
    for (int i = 0; i < 3; ++i) {
        int status = g->get("/healthz").status;
        EXPECT_TRUE(status == 200 || status == 503) << status;
    }
    EXPECT_EQ(g->get("/api/gateway.php?api=SDailyReward.getCurrentTimeInSeconds").status, 200);
    EXPECT_EQ(g->stop(SIGTERM), 0);
    const std::string log = readFile(logFile());
    std::size_t lines = 0;
    for (auto at = log.find("out of file descriptors"); at != std::string::npos; at = log.find("out of file", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayServerTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest

namespace gatewaytest {

namespace {

const std::string normal = "NuboNewNormal";

// SUser.getrandom as a front would send it, with `header` ("Name: value") added when not empty.
int randomThrough(const GatewayProcess& g, const std::string& header) {
    std::string req = "GET /api/gateway.php?api=SUser.getrandom HTTP/1.1\r\nHost: h\r\nConnection: close\r\n";
    if (!header.empty()) req += header + "\r\n";
    return rawRequest(g.port(), req + "\r\n").status;
}

}  // namespace

TEST_P(GatewayServerTest, ATrustedFrontsForwardedClientIsWhomTheLimitsCount) {
    // One new account per address and hour: the second from the same client is refused.
    auto g = start({"--accounts-per-hour", "1", "--trusted-proxy", "127.0.0.0/8"});
    struct Case {
        std::string header;
        int status;
    };
    const Case cases[] = {
        {"X-Forwarded-For: 198.51.100.7", 200},
        {"X-Forwarded-For: 198.51.100.7", 429},
        {"X-Forwarded-For: 198.51.100.8", 200},
        {"X-Forwarded-For: 6.6.6.6, 198.51.100.8", 429},  // the left part is whatever the client wrote
        {"X-Forwarded-For: 198.51.100.8, 127.0.0.9", 429},  // a second trusted hop vouches for .8
        {"Forwarded: for=198.51.100.9;proto=https", 200},
        {"Forwarded: for=198.51.100.9", 429},
        {"X-Forwarded-For: 2001:db8:1:2::1", 200},
        {"X-Forwarded-For: 2001:db8:1:2:ffff::9", 429},  // the same /64
        {"X-Forwarded-For: 2001:db8:1:3::1", 200},
        {"", 200},  // the front itself
        {"", 429},
    };
    for (const auto& c : cases) EXPECT_EQ(randomThrough(*g, c.header), c.status) << c.header;
    EXPECT_EQ(g->stop(SIGTERM), 0);
    const std::string log = readFile(logFile());
    EXPECT_NE(log.find(" 198.51.100.7 GET SUser.getrandom - 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 2001:db8:1:3::1 GET SUser.getrandom - 200 "), std::string::npos) << log;

    // Without --trusted-proxy the header is anyone's word: ignored.
    auto plain = start({"--accounts-per-hour", "1"});
    EXPECT_EQ(randomThrough(*plain, "X-Forwarded-For: 198.51.100.20"), 200);
    EXPECT_EQ(randomThrough(*plain, "X-Forwarded-For: 198.51.100.21"), 429);
    EXPECT_EQ(plain->stop(SIGTERM), 0);
    // Nor from a peer outside the trusted ranges.
    auto other = start({"--accounts-per-hour", "1", "--trusted-proxy", "10.0.0.0/8"});
    EXPECT_EQ(randomThrough(*other, "X-Forwarded-For: 198.51.100.22"), 200);
    EXPECT_EQ(randomThrough(*other, "X-Forwarded-For: 198.51.100.23"), 429);
}

TEST_P(GatewayServerTest, EachLoginLimitHasItsOwnOption) {
    auto g = start({"--failed-logins-per-name", "2", "--failed-logins-per-address", "3"});
    ASSERT_EQ(sync(*g, {}, "hana", "right", normal), 1);
    ASSERT_EQ(sync(*g, {}, "ivo", "right", normal), 1);
    EXPECT_EQ(sync(*g, {}, "hana", "wrong", normal), 0);
    EXPECT_EQ(sync(*g, {}, "hana", "wrong", normal), 0);
    EXPECT_EQ(sync(*g, {}, "hana", "right", normal), -429) << "two wrong for the name";
    EXPECT_EQ(sync(*g, {}, "ivo", "wrong", normal), 0);
    EXPECT_EQ(sync(*g, {}, "ivo", "right", normal), -429) << "three wrong from the address";
}

TEST_P(GatewayServerTest, JsonLogHasOneObjectPerLineWithTheVersionOnStartReloadAndStop) {
    auto g = start({"--log-format=json"});
    EXPECT_EQ(g->get("/healthz").status, 200);
    EXPECT_EQ(g->get("/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=1&page=1").status, 200);
    g->signal(SIGHUP);
    for (int i = 0; i < 500 && readFile(logFile()).find("\"reload\"") == std::string::npos; ++i) g->get("/healthz");
    EXPECT_EQ(g->stop(SIGTERM), 0);
    std::vector<std::string> events;
    int requests = 0;
    std::istringstream lines(readFile(logFile()));
    for (std::string line; std::getline(lines, line);) {
        Json::Value v = parseJson(line);
        ASSERT_TRUE(v.isObject()) << line;
        EXPECT_EQ(v["time"].asString().size(), 20u) << line;
        if (v.isMember("event")) {
            events.push_back(v["event"].asString());
            EXPECT_EQ(v["version"].asString(), NUBO_VERSION) << line;
        } else {
            ++requests;
            EXPECT_TRUE(v["status"].isInt() && v["ms"].isNumeric() && v["client"] == "127.0.0.1") << line;
            if (v["api"] == "SHighScore.get") {
                EXPECT_EQ(v["game"], "NuboNewNormal") << line;
            }
        }
    }
    EXPECT_GE(requests, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "reload", "stop"}));
}

namespace {

// The page read by the Prometheus client library's parser: one line per sample, or "" when it did not
// parse (the parser's complaint then goes to the test's output).
std::string parsedMetrics(const std::string& page, const testsupport::TempDir& d) {
    std::ofstream(d.file("metrics.txt")) << page;
    const std::string cmd = std::string("/usr/bin/python3 ") + NUBO_GATEWAY_TESTS + "/check_metrics.py " +
                            d.file("metrics.txt") + " > " + d.file("parsed.txt") + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string parsed = readFile(d.file("parsed.txt"));
    if (rc != 0) {
        ADD_FAILURE() << "the metrics page does not parse:\n" << parsed << "\n" << page;
        return "";
    }
    return parsed;
}

}  // namespace

TEST_P(GatewayServerTest, MetricsAreValidPrometheusTextWithEveryFamily) {
    auto g = start({"--accounts-per-hour", "1", "--failed-logins-per-name", "1"});
    ASSERT_EQ(sync(*g, {}, "jana", "right", normal), 1);
    EXPECT_EQ(sync(*g, {}, "jana", "wrong", normal), 0);
    EXPECT_EQ(g->get("/api/gateway.php?api=SUser.getrandom").status, 429);  // the account made above counted
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->get("/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=5&page=1").status, 200);
    EXPECT_EQ(g->get("/nothing-here").status, 404);
    HttpReply page = g->get("/metrics");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/plain; version=0.0.4; charset=utf-8");
    std::string parsed = parsedMetrics(page.body, dir_);
    for (const std::string& want : {
             std::string("nubo_gateway_build_info{version=\"") + NUBO_VERSION + "\"} 1",
             std::string("nubo_gateway_requests_total{api=\"SHighScore.get\",status=\"200\"} 3"),
             std::string("nubo_gateway_requests_total{api=\"SUser.getrandom\",status=\"429\"} 1"),
             std::string("nubo_gateway_requests_total{api=\"-\",status=\"404\"} 1"),
             std::string("nubo_gateway_request_duration_seconds_count{api=\"SHighScore.get\"} 3"),
             std::string("nubo_gateway_request_duration_seconds_bucket{api=\"SHighScore.get\",le=\"+Inf\"} 3"),
             std::string("nubo_gateway_rate_limit_refusals_total{api=\"SUser.getrandom\"} 1"),
             std::string("nubo_gateway_failed_logins_total{} 1"),
             std::string("nubo_gateway_hashing_queue_length{} 0"),
             std::string("# nubo_gateway_database_duration_seconds histogram"),
             std::string("# nubo_gateway_request_duration_seconds histogram"),
             std::string("# nubo_gateway_requests counter"),
         })
        EXPECT_NE(parsed.find(want + "\n"), std::string::npos) << want << "\n" << parsed;
    // This request's connection at least (earlier ones may still be closing).
    EXPECT_NE(parsed.find("nubo_gateway_open_connections{} "), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("nubo_gateway_open_connections{} 0\n"), std::string::npos) << parsed;
    // The lists were read once (nothing new since), and the database was asked.
    EXPECT_NE(parsed.find("nubo_gateway_toplist_renewals_total{} 1\n"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("nubo_gateway_database_duration_seconds_count{kind=\"read\"} 0\n"), std::string::npos);
    EXPECT_EQ(parsed.find("nubo_gateway_database_duration_seconds_count{kind=\"write\"} 0\n"), std::string::npos);
}

TEST_P(GatewayServerTest, MetricsOnlyForTheirAddressesAndBehindAFrontForTheRealClient) {
    auto far = start({"--metrics-from", "10.0.0.0/8"});
    EXPECT_EQ(far->get("/metrics").status, 403);
    EXPECT_EQ(far->stop(SIGTERM), 0);
    // Behind a trusted front on loopback, the client it forwards decides, not the front.
    auto front = start({"--trusted-proxy", "127.0.0.1", "--metrics-from", "127.0.0.0/8,10.0.0.0/8"});
    auto through = [&](const std::string& from) {
        return rawRequest(front->port(), "GET /metrics HTTP/1.1\r\nHost: h\r\nConnection: close\r\nX-Forwarded-For: " +
                                             from + "\r\n\r\n").status;
    };
    EXPECT_EQ(through("198.51.100.1"), 403);
    EXPECT_EQ(through("10.4.5.6"), 200);
    EXPECT_EQ(front->get("/metrics").status, 200);
}

}  // namespace gatewaytest
