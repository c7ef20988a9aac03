#include "engine/HttpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/StartGate.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

using engine::HttpClient;
using engine::HttpResponse;
using engine::MainThreadQueue;
using testing::HasSubstr;
using testing::Not;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

namespace {

using Response = TestHttpServer::Response;

// Waits, without running the main thread's queue, until done() holds; false when the limit passed first.
template <class Done>
bool waitUntil(Done done, std::chrono::seconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs the main thread's queue until done() holds; false when the limit passed first.
template <class Done>
bool pumpUntil(Done done, std::chrono::seconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MainThreadQueue::getInstance().runPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
}

class HttpClientTest : public ::testing::Test {
protected:
    struct Outcome {
        int calls = 0;
        bool onMainThread = true;
        HttpResponse response;
    };

    void SetUp() override {
        MainThreadQueue::getInstance().clear();
        server.on("/ok", [](const auto&) { return Response{200, "hello"}; });
        server.on("/slow", [](const auto&) {
            Response r{200, "late"};
            r.delay = 60s;  // cut short when the server stops
            return r;
        });
    }

    void TearDown() override {
        client.shutdown();
        server.stop();
        MainThreadQueue::getInstance().clear();
    }

    void fetch(const std::string& url, const std::string& tag) {
        outcomes[tag];
        client.get(url, tag, [this, tag](const HttpResponse& r) {
            Outcome& o = outcomes[tag];
            ++o.calls;
            o.onMainThread = o.onMainThread && std::this_thread::get_id() == mainThread;
            o.response = r;
        });
    }

    bool allCompleted() const {
        for (const auto& [tag, o] : outcomes) {
            if (o.calls == 0) return false;
        }
        return true;
    }

    // Waits for every fetch, then until nothing is left in flight or queued, so that a second
    // delivery of any request would have shown up in its count.
    void completeAll() {
        ASSERT_TRUE(pumpUntil([&] { return allCompleted(); })) << "a request never completed";
        ASSERT_TRUE(pumpUntil([&] {
            return client.pendingCount() == 0 && MainThreadQueue::getInstance().pendingCount() == 0;
        }));
        for (const auto& [tag, o] : outcomes) {
            EXPECT_EQ(o.calls, 1) << tag;
            EXPECT_TRUE(o.onMainThread) << tag;
            EXPECT_EQ(o.response.tag, tag);
        }
    }

    TestHttpServer server;
    HttpClient client;
    std::map<std::string, Outcome> outcomes;
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(HttpClientTest, RepliesAndHttpErrorsCompleteOnceOnTheMainThread) {
    server.on("/empty", [](const auto&) { return Response{204, ""}; });
    server.on("/fail", [](const auto&) { return Response{500, "oops"}; });
    server.on("/moved", [](const auto&) { return Response::redirect("/ok"); });
    fetch(server.url("/ok"), "ok");
    fetch(server.url("/missing"), "missing");
    fetch(server.url("/empty"), "empty");
    fetch(server.url("/fail"), "fail");
    fetch(server.url("/moved"), "moved");
    completeAll();

    struct Expected {
        const char* tag;
        bool succeed;
        long code;
        const char* body;
    };
    for (const Expected& e : {Expected{"ok", true, 200, "hello"}, Expected{"missing", false, 404, "not found"},
                              Expected{"empty", true, 204, ""}, Expected{"fail", false, 500, "oops"},
                              Expected{"moved", true, 200, "hello"}}) {
        const HttpResponse& r = outcomes[e.tag].response;
        EXPECT_EQ(r.succeed, e.succeed) << e.tag;
        EXPECT_EQ(r.responseCode, e.code) << e.tag;
        EXPECT_EQ(r.body, e.body) << e.tag;
        EXPECT_EQ(r.error.empty(), e.succeed) << e.tag << ": " << r.error;
    }
    EXPECT_THAT(outcomes["missing"].response.error, HasSubstr("404"));
}

TEST_F(HttpClientTest, SendsTheUserAgentTheGameHandsIn) {
    fetch(server.url("/ok"), "none");
    completeAll();
    client.setUserAgent("SomeGame/2.0");
    fetch(server.url("/ok"), "named");
    completeAll();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("user-agent"), 0u);
    EXPECT_EQ(requests[1].headers.at("user-agent"), "SomeGame/2.0");
}

TEST_F(HttpClientTest, LimitsEndTransfersThatRunAway) {
    std::string big(5000, 'x');
    server.on("/big", [&](const auto&) { return Response{200, big}; });
    server.on("/big-unannounced", [&](const auto&) {
        Response r{200, big};
        r.sendContentLength = false;
        return r;
    });
    server.on("/at-cap", [](const auto&) {
        Response r{200, std::string(1000, 'y')};
        r.sendContentLength = false;
        return r;
    });
    server.on("/loop", [](const auto&) { return Response::redirect("/loop"); });
    server.on("/hang-up", [](const auto&) {
        Response r;
        r.closeWithoutReply = true;
        return r;
    });
    client.setTotalTimeout(500ms);
    client.setMaxBodySize(1000);
    client.setMaxRedirects(5);
    fetch(server.url("/slow"), "slow");
    fetch(server.url("/big"), "big");
    fetch(server.url("/big-unannounced"), "big-unannounced");
    fetch(server.url("/at-cap"), "at-cap");
    fetch(server.url("/loop"), "loop");
    fetch(server.url("/hang-up"), "hang-up");
    fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()) + "/ok", "refused");
    completeAll();

    EXPECT_TRUE(outcomes["at-cap"].response.succeed) << outcomes["at-cap"].response.error;
    EXPECT_EQ(outcomes["at-cap"].response.body.size(), 1000u);
    for (const char* tag : {"slow", "big", "big-unannounced", "loop", "hang-up", "refused"}) {
        const HttpResponse& r = outcomes[tag].response;
        EXPECT_FALSE(r.succeed) << tag;
        EXPECT_FALSE(r.error.empty()) << tag;
        EXPECT_EQ(r.body, "") << tag;  // never half a body
    }
    EXPECT_THAT(outcomes["slow"].response.error, HasSubstr("timed out"));
    EXPECT_EQ(outcomes["slow"].response.responseCode, 0);
    EXPECT_THAT(outcomes["big"].response.error, HasSubstr("larger than 1000 bytes"));
    EXPECT_THAT(outcomes["big-unannounced"].response.error, HasSubstr("larger than 1000 bytes"));
    EXPECT_EQ(outcomes["refused"].response.responseCode, 0);
    size_t loops = 0;
    for (const auto& r : server.requests()) loops += r.path == "/loop";
    EXPECT_EQ(loops, 6u);  // the first request and five redirects
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreEverOpened) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("secret.txt")) << "SECRET";
    std::string secret = "file://" + dir.file("secret.txt");
    std::string port = std::to_string(server.port());
    server.on("/to-file", [&](const auto&) { return Response::redirect(secret); });
    server.on("/to-ftp", [&](const auto&) { return Response::redirect("ftp://127.0.0.1:" + port + "/ok"); });

    const std::vector<std::string> refused = {
        "file:///etc/passwd", secret, "FILE://" + dir.file("secret.txt"), "ftp://127.0.0.1:" + port + "/ok",
        "ftp://", "gopher://127.0.0.1:" + port + "/ok", "127.0.0.1:" + port + "/ok", "//127.0.0.1:" + port + "/ok",
        "not a url", "", "http://",
    };
    for (size_t i = 0; i < refused.size(); ++i) fetch(refused[i], "refused " + std::to_string(i));
    fetch(server.url("/to-file"), "to-file");
    fetch(server.url("/to-ftp"), "to-ftp");
    completeAll();

    for (const auto& [tag, o] : outcomes) {
        EXPECT_FALSE(o.response.succeed) << tag;
        EXPECT_EQ(o.response.body.find("SECRET"), std::string::npos) << tag;
        EXPECT_EQ(o.response.body.find("root:"), std::string::npos) << tag;
    }
    EXPECT_THAT(outcomes["refused 0"].response.error, HasSubstr("unsupported scheme"));
    EXPECT_THAT(outcomes["refused 3"].response.error, HasSubstr("unsupported scheme"));
    // Only the two redirecting requests ever reached a server.
    ASSERT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToTheSameSchemeHostAndPort) {
    TestHttpServer other;
    other.on("/ok", [](const auto&) { return Response{200, "from elsewhere"}; });
    const std::string port = std::to_string(server.port());
    const struct {
        const char* tag;
        std::string location;
        bool followed;
    } cases[] = {
        {"same path", "/ok", true},
        {"same origin spelled out", "http://127.0.0.1:" + port + "/ok", true},
        {"same origin, host in capitals", "HTTP://127.0.0.1:" + port + "/ok", true},
        {"another port", other.url("/ok"), false},
        {"another host name", "http://localhost:" + std::to_string(other.port()) + "/ok", false},
        {"another host name, same port", "http://localhost:" + port + "/ok", false},
        {"another scheme", "https://127.0.0.1:" + port + "/ok", false},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("/r-") + std::to_string(&c - cases);
        server.on(path, [location = c.location](const auto&) { return Response::redirect(location); });
        fetch(server.url(path), c.tag);
    }
    completeAll();
    for (const auto& c : cases) {
        const HttpResponse& r = outcomes[c.tag].response;
        EXPECT_EQ(r.succeed, c.followed) << c.tag << ": " << r.error;
        EXPECT_EQ(r.body, c.followed ? "hello" : "") << c.tag;
        if (!c.followed) {
            EXPECT_THAT(r.error, HasSubstr("not followed")) << c.tag;
        }
    }
    EXPECT_EQ(other.requestCount(), 0u);
}

TEST_F(HttpClientTest, QueryStringsAndCredentialsStayOutOfTheLog) {
    testsupport::LogCapture logs;
    client.setTotalTimeout(300ms);
    fetch(server.url("/no-such-page?password=hunter2"), "404");
    fetch(server.url("/ok?token=hunter2#hunter2"), "ok");
    fetch("http://player:hunter2@127.0.0.1:" + std::to_string(server.port()) + "/ok", "userinfo");
    fetch(server.url("/slow?password=hunter2"), "timeout");
    fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()) + "/x?password=hunter2", "refused");
    fetch("ftp://127.0.0.1/x?password=hunter2", "ftp");
    completeAll();
    client.shutdown();
    client.get(server.url("/late?password=hunter2"), "late", [](const HttpResponse&) { FAIL(); });

    std::string all = logs.joined();
    EXPECT_THAT(all, Not(HasSubstr("hunter2")));
    EXPECT_THAT(all, Not(HasSubstr("password")));
    for (const char* logged : {"/no-such-page", "/slow", "/x failed", "ftp://127.0.0.1/x", "/late not sent"}) {
        EXPECT_THAT(all, HasSubstr(logged));
    }
    for (const auto& [tag, o] : outcomes) EXPECT_THAT(o.response.error, Not(HasSubstr("hunter2"))) << tag;
    // The query did reach the server: it is only the log that leaves it out.
    bool sent = false;
    for (const auto& r : server.requests()) sent = sent || r.query == "password=hunter2";
    EXPECT_TRUE(sent);
}

TEST(HttpUrlForLogTest, KeepsSchemeHostAndPathOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/a/b?pw=1", "https://example.com/a/b"},
        {"http://127.0.0.1:8080/x#frag?y", "http://127.0.0.1:8080/x"},
        {"http://user:pw@host:1/p?q", "http://host:1/p"},
        {"http://user:pw@host", "http://host"},
        {"http://host/path@with-at", "http://host/path@with-at"},
        {"user:pw@host/x", "host/x"},
        {"?only=query", ""},
        {"", ""},
    };
    for (const auto& [url, logged] : cases) EXPECT_EQ(engine::urlForLog(url), logged) << url;
}

TEST_F(HttpClientTest, ManyRequestsRunTogetherAndCallbacksMayChain) {
    server.on("/echo", [](const TestHttpServer::Request& r) { return Response{200, r.query}; });
    fetch(server.url("/slow"), "slow");  // must not hold the others up
    for (int i = 0; i < 30; ++i) fetch(server.url("/echo?n=" + std::to_string(i)), "echo " + std::to_string(i));
    bool chainedDone = false;
    client.get(server.url("/ok"), "first", [&](const HttpResponse&) {
        client.get(server.url("/echo?chained"), "second", [&](const HttpResponse& r) {
            EXPECT_EQ(r.body, "chained");
            EXPECT_EQ(r.tag, "second");
            chainedDone = true;
        });
    });

    ASSERT_TRUE(pumpUntil([&] {
        if (!chainedDone) return false;
        for (int i = 0; i < 30; ++i) {
            if (outcomes["echo " + std::to_string(i)].calls == 0) return false;
        }
        return true;
    }));
    for (int i = 0; i < 30; ++i) {
        const Outcome& o = outcomes["echo " + std::to_string(i)];
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.body, "n=" + std::to_string(i));
    }
    EXPECT_EQ(outcomes["slow"].calls, 0);
    EXPECT_EQ(client.pendingCount(), 1u);
}

TEST_F(HttpClientTest, ShutdownDropsEveryUndeliveredRequest) {
    // Callbacks are destroyed on the main thread, even when they are never called.
    struct Witness {
        explicit Witness(std::thread::id* where) : destroyedOn(where) {}
        ~Witness() { *destroyedOn = std::this_thread::get_id(); }
        std::thread::id* destroyedOn;
    };
    // The transport starts at the first frame after its module has loaded: one request through first.
    fetch(server.url("/ok"), "before");
    completeAll();
    std::thread::id okDestroyedOn, slowDestroyedOn;
    auto okWitness = std::make_shared<Witness>(&okDestroyedOn);
    auto slowWitness = std::make_shared<Witness>(&slowDestroyedOn);
    int calls = 0;
    client.get(server.url("/ok"), "arrived", [&calls, w = std::move(okWitness)](const auto&) { ++calls; });
    client.get(server.url("/slow"), "in flight", [&calls, w = std::move(slowWitness)](const auto&) { ++calls; });
    // The reply of /ok waits in the queue (nobody runs it), /slow is being answered.
    ASSERT_TRUE(waitUntil([] { return MainThreadQueue::getInstance().pendingCount() > 0; }));
    ASSERT_TRUE(server.waitForRequests(2, 20s));
    ASSERT_EQ(client.pendingCount(), 2u);
    ASSERT_EQ(okDestroyedOn, std::thread::id());

    client.shutdown();
    EXPECT_TRUE(client.isShutDown());
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(okDestroyedOn, mainThread);
    EXPECT_EQ(slowDestroyedOn, mainThread);
    client.get(server.url("/ok"), "after", [&](const HttpResponse&) { ++calls; });
    for (int i = 0; i < 5; ++i) MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(calls, 0);
    client.shutdown();  // a second time changes nothing
}

TEST_F(HttpClientTest, TheGamesClientDeliversThroughTheMainThreadQueue) {
    bool done = false;
    std::thread::id ranOn;
    HttpClient::getInstance().get(server.url("/ok"), "game", [&](const HttpResponse& r) {
        EXPECT_TRUE(r.succeed);
        EXPECT_EQ(r.body, "hello");
        ranOn = std::this_thread::get_id();
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(ranOn, mainThread);
}

}  // namespace

TEST_F(HttpClientTest, AServerThatCannotBeReachedIsOneWarningUntilItAnswers) {
    testsupport::LogCapture warnings(engine::LogLevel::Warning);
    std::string down = "http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort());
    for (const char* tag : {"first", "second", "third"}) fetch(down + "/api/" + tag, tag);
    fetch(server.url("/no-such-page"), "404");
    completeAll();
    int unreachable = 0, answered = 0;
    for (const std::string& line : warnings.lines()) {
        unreachable += line.find("/api/") != std::string::npos;
        answered += line.find("/no-such-page failed") != std::string::npos;
    }
    EXPECT_EQ(unreachable, 1) << warnings.joined();
    EXPECT_EQ(answered, 1) << "a server that answers with an error is reported each time";
}

namespace {

TEST_F(HttpClientTest, PostSendsItsBodyWhole) {
    server.on("/put", [](const TestHttpServer::Request& r) { return Response{200, r.method + " " + r.query}; });
    std::string binary("NUBO\0\x01\xff", 7);
    binary += std::string(300'000, 'z');  // well past one write of the socket
    const struct {
        const char* tag;
        std::string body;
        std::string type;
    } cases[] = {
        {"binary", binary, "application/octet-stream"},
        {"empty", "", "application/octet-stream"},
        {"untyped", "a=1", ""},
    };
    for (const auto& c : cases) {
        outcomes[c.tag];
        client.post(server.url(std::string("/put?case=") + c.tag), c.body, c.type, c.tag,
                    [this, tag = std::string(c.tag)](const HttpResponse& r) {
                        ++outcomes[tag].calls;
                        outcomes[tag].response = r;
                    });
    }
    completeAll();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (const auto& c : cases) {
        const HttpResponse& r = outcomes[c.tag].response;
        EXPECT_TRUE(r.succeed) << c.tag << ": " << r.error;
        EXPECT_EQ(r.body, std::string("POST case=") + c.tag);
        auto request = std::find_if(requests.begin(), requests.end(),
                                    [&](const auto& q) { return q.query == std::string("case=") + c.tag; });
        ASSERT_NE(request, requests.end()) << c.tag;
        EXPECT_EQ(request->method, "POST");
        EXPECT_TRUE(request->body == c.body) << c.tag << ": " << request->body.size() << " bytes arrived";
        EXPECT_EQ(request->headers.at("content-length"), std::to_string(c.body.size())) << c.tag;
        EXPECT_EQ(request->headers.count("expect"), 0u) << c.tag;
        if (c.type.empty()) {
            EXPECT_EQ(request->headers.count("content-type"), 0u) << c.tag;
        } else {
            EXPECT_EQ(request->headers.at("content-type"), c.type) << c.tag;
        }
    }
}

TEST_F(HttpClientTest, PostKeepsTheLimitsAndRulesOfGet) {
    testsupport::LogCapture logs;
    server.on("/echo", [](const TestHttpServer::Request& r) { return Response{200, r.method + ":" + r.body}; });
    server.on("/again", [](const auto&) { return Response::redirect("/echo", 307); });
    server.on("/see-other", [](const auto&) { return Response::redirect("/echo", 303); });
    server.on("/elsewhere", [](const auto&) { return Response::redirect("ftp://127.0.0.1/echo", 308); });
    server.on("/big-reply", [](const auto&) { return Response{200, std::string(2000, 'x')}; });
    client.setMaxBodySize(1000);
    client.setTotalTimeout(500ms);
    auto post = [&](const std::string& url, std::string body, const char* tag) {
        outcomes[tag];
        client.post(url, std::move(body), "text/plain", tag, [this, tag = std::string(tag)](const HttpResponse& r) {
            ++outcomes[tag].calls;
            outcomes[tag].response = r;
        });
    };
    post(server.url("/ok?user_token=hunter2"), std::string(1000, 'b'), "at cap");
    post(server.url("/echo?user_token=hunter2"), std::string(1001, 'b'), "too big");
    post(server.url("/again"), "kept", "307");
    post(server.url("/see-other"), "dropped", "303");
    post(server.url("/elsewhere"), "never", "other scheme");
    post(server.url("/big-reply"), "x", "big reply");
    post(server.url("/slow?user_token=hunter2"), "x", "slow");
    post("file:///etc/passwd", "x", "file");
    completeAll();

    EXPECT_TRUE(outcomes["at cap"].response.succeed) << outcomes["at cap"].response.error;
    EXPECT_THAT(outcomes["too big"].response.error, HasSubstr("request body larger than 1000 bytes"));
    EXPECT_EQ(outcomes["307"].response.body, "POST:kept");
    EXPECT_EQ(outcomes["303"].response.body, "GET:");
    EXPECT_THAT(outcomes["other scheme"].response.error, HasSubstr("not followed"));
    EXPECT_THAT(outcomes["big reply"].response.error, HasSubstr("larger than 1000 bytes"));
    EXPECT_THAT(outcomes["slow"].response.error, HasSubstr("timed out"));
    EXPECT_THAT(outcomes["file"].response.error, HasSubstr("unsupported scheme"));
    for (const char* tag : {"too big", "other scheme", "big reply", "slow", "file"}) {
        EXPECT_FALSE(outcomes[tag].response.succeed) << tag;
    }
    // The body over the cap never left.
    size_t bigBodies = 0;
    for (const auto& r : server.requests()) bigBodies += r.body.size() > 1000;
    EXPECT_EQ(bigBodies, 0u);
    const std::string all = logs.joined();
    EXPECT_THAT(all, HasSubstr("http POST http://127.0.0.1:" + std::to_string(server.port()) + "/slow failed"));
    EXPECT_THAT(all, Not(HasSubstr("hunter2")));
}

}  // namespace

// The game holds the start gate until its first frame: a client made meanwhile has no transport yet.
TEST_F(HttpClientTest, RequestsMadeBeforeTheTransportLoadsWaitAndEachCompletesOnce) {
    std::vector<std::string> order;
    {
        engine::StartGate::getInstance().hold();
        HttpClient early;
        for (const char* tag : {"first", "second", "third"}) {
            early.get(server.url("/ok"), tag, [&order, tag](const HttpResponse& r) {
                EXPECT_TRUE(r.succeed) << r.error;
                EXPECT_EQ(r.body, "hello");
                order.push_back(tag);
            });
        }
        EXPECT_EQ(early.pendingCount(), 3u);
        engine::StartGate::getInstance().release();
        ASSERT_TRUE(pumpUntil([&] { return early.pendingCount() == 0; })) << "a request never completed";
    }
    EXPECT_EQ(order.size(), 3u);
    EXPECT_THAT(order, testing::UnorderedElementsAre("first", "second", "third"));
}

TEST_F(HttpClientTest, AClientShutDownWhileItsTransportWaitsForTheGateEndsAtOnceWithoutCallbacks) {
    engine::StartGate::getInstance().hold();
    int calls = 0;
    {
        HttpClient early;
        early.get(server.url("/ok"), "never", [&calls](const HttpResponse&) { ++calls; });
        early.shutdown();
    }
    engine::StartGate::getInstance().release();
    MainThreadQueue::getInstance().runPending();
    EXPECT_EQ(calls, 0);
}
