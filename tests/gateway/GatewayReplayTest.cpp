// Replays sent to a real gateway that checks them with the real game binary: only a run that plays as
// recorded reaches a list; forged, edited, misdirected, oversized and foreign replays are refused at
// the door (400, 403, 411, 413) or by the check (logged with its reason). On both stores.
#include "GatewayFixture.h"

#include "GatewayProcess.h"
#include "gateway/Credentials.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

namespace gatewaytest {

namespace {

using Rows = std::vector<std::pair<std::string, long long>>;
const std::string normal = "NuboNewNormal";
const std::string endless = "NuboNewEndless";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header fields of docs/replays.md the tests read and edit.
std::size_t versionEnd(const std::string& r) { return 11 + static_cast<unsigned char>(r.at(10)); }
std::size_t dayAt(const std::string& r) { return versionEnd(r) + 4 + 8 + 4 + 4 + 4; }
std::size_t finalScoreAt(const std::string& r) { return dayAt(r) + 8 + 4 + 4; }
long long readInt(const std::string& r, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(r[at + i])} << (8 * i);
    return bytes == 4 ? static_cast<std::int32_t>(v) : static_cast<long long>(v);
}
void writeInt(std::string& r, std::size_t at, long long value, int bytes) {
    for (int i = 0; i < bytes; ++i) r[at + i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
}
long long finalScore(const std::string& r) { return readInt(r, finalScoreAt(r), 4); }

long long today() { return static_cast<long long>(std::time(nullptr)) / 86400; }
std::string daily(long long day) { return "NuboDaily-" + std::to_string(day); }

std::string replayTarget(const std::string& game, const Account& a, long long score) {
    return "/api/gateway.php?api=SReplay.set&gameID=" + game + "&username=" + a.name + "&user_token=" + a.token +
           "&score=" + std::to_string(score);
}

// A POST of `body` with its length, on a connection of its own.
HttpReply post(const GatewayProcess& g, const std::string& target, const std::string& body,
               const std::string& headers = "") {
    return rawRequest(g.port(), "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// Runs the game headless with `options`, its data folder `data`; the replay it wrote as `file` ("" when
// the bot did not win). The run ends by itself, won, lost or at the bot's frame limit, all decided in
// frames: a loaded machine makes it slower, never different, so no clock cuts it short.
std::string record(const std::string& options, const std::string& data, const std::string& file) {
    const std::string command = std::string("env -u NUBO_DATA_DIR NUBO_GATEWAY=http://127.0.0.1:9 ") +
                                NUBO_GAME_BINARY + " --headless --autoplay " + options + " --data-dir " + data +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return slurp(data + "/replays/" + file);
}

}  // namespace

class GatewayReplayTest : public GatewayFixture {
protected:
    static testsupport::TempDir& folder() {
        static testsupport::TempDir d;
        return d;
    }
    // Runs played by the game's own bot, each recorded once per test program: a won level of normal
    // mode, an old day's daily challenge, and a recent one (yesterday's, or today's when the bot does
    // not finish yesterday's deal), which the gateway takes for its list.
    static const std::string& normalRun() {
        static const std::string r = record("--now 1700000000 --level 2", folder().file("normal"), "best-normal-2.nrp");
        return r;
    }
    static const std::string& oldDaily() {
        static const std::string r = record("--now 1700000000 --daily", folder().file("old"), "best-daily-19675.nrp");
        return r;
    }
    static const std::string& recentDaily() {
        static const std::string r = [] {
            for (long long day : {today() - 1, today()}) {
                const std::string folderName = "daily-" + std::to_string(day);
                std::string run = record("--now " + std::to_string(day * 86400 + 43200) + " --daily",
                                         folder().file(folderName), "best-daily-" + std::to_string(day) + ".nrp");
                if (!run.empty()) return run;
            }
            return std::string();
        }();
        return r;
    }
    static long long dayOf(const std::string& run) { return readInt(run, dayAt(run), 8); }

    // A gateway that checks replays with the game binary (and `binary` instead, when given).
    std::unique_ptr<GatewayProcess> startChecking(const std::string& binary = NUBO_GAME_BINARY,
                                                  std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--verifier", binary};
#if defined(__SANITIZE_ADDRESS__)
        args.insert(args.end(), {"--verifier-memory", "0"});  // the sanitizer's shadow memory is no game's
#endif
        args.insert(args.end(), extra.begin(), extra.end());
        return start(args);
    }

    // How many lines of the log say `what`.
    int logged(const std::string& what) const {
        const std::string log = readFile(logFile());
        int n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }
    // Waits (polling the log) until `n` checks have been settled, verified or refused.
    bool settled(int n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (logged(": replay verified: ") + logged(": replay refused: ") < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    static int pending(const HttpReply& r) {
        if (r.status != 200) return -r.status;
        Json::Value v = parseJson(r.body);
        return v.get("status", 0).asInt() == 1 && v.get("pending", 0).asInt() == 1 ? 1 : 0;
    }
};

TEST_P(GatewayReplayTest, OnlyAVerifiedRunIsListedAndAScoreSentWithoutOneStaysOff) {
    const std::string& run = normalRun();
    const long long score = finalScore(run);
    std::string forgerName;
    {
        auto g = startChecking();
        Account player = newAccount(*g), forger = newAccount(*g);
        forgerName = forger.name;
        // Older clients' writes are taken as before, but show on no list of a checking gateway.
        EXPECT_EQ(push(*g, normal, forger, 5000000), 1);
        EXPECT_EQ(push(*g, normal, player, 999999), 1);
        EXPECT_EQ(list(*g, normal), Rows{});
        EXPECT_EQ(pending(post(*g, replayTarget(normal, player, score), run)), 1);
        ASSERT_TRUE(settled(1)) << readFile(logFile());
        EXPECT_EQ(logged("replay verified: NuboNewNormal " + player.name + " " + std::to_string(score)), 1);
        EXPECT_EQ(list(*g, normal), (Rows{{player.name, score}}));
        EXPECT_EQ(list(*g, endless), Rows{});
        // The daily lists read like the others.
        EXPECT_EQ(list(*g, daily(today())), Rows{});
        EXPECT_EQ(g->get("/api/gateway.php?api=SHighScore.get&gameID=NuboDaily-01&limit=10&page=1").status, 400);
        const std::string page = g->get("/leaderboard/normal").body;
        EXPECT_NE(page.find(player.name), std::string::npos);
        EXPECT_EQ(page.find(forger.name), std::string::npos);
        // A login carries the verified best to the named account, as it does the best sent.
        EXPECT_EQ(sync(*g, player, "Verified", "pw", normal), 1);
        EXPECT_EQ(list(*g, normal), (Rows{{"Verified", score}}));
        EXPECT_EQ(g->stop(SIGTERM), 0);
    }
    // Without a verifier nothing can be checked: the lists rank every best sent, as before replays.
    auto plain = start();
    EXPECT_EQ(list(*plain, normal), (Rows{{forgerName, 5000000}, {"Verified", 999999}}));
    Account someone = newAccount(*plain);
    EXPECT_EQ(post(*plain, replayTarget(normal, someone, score), run).status, 503);
}

TEST_P(GatewayReplayTest, RequestsThatDisagreeWithTheirReplayOrAccountAreRefusedAtTheDoor) {
    auto g = startChecking();
    Account player = newAccount(*g), other = newAccount(*g);
    const std::string& run = normalRun();
    const long long score = finalScore(run);
    const std::string today_ = daily(today());
    struct Case {
        const char* what;
        std::string target;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"a score other than the replay's", replayTarget(normal, player, score + 1), run, 400},
        {"a normal run for the endless list", replayTarget(endless, player, score), run, 400},
        {"a normal run for the daily list", replayTarget(today_, player, score), run, 400},
        {"an old day's run for today's list", replayTarget(today_, player, finalScore(oldDaily())), oldDaily(), 400},
        {"an old day's run for its own list", replayTarget(daily(19675), player, finalScore(oldDaily())),
         oldDaily(), 400},
        {"a list of no name", replayTarget("NuboDaily-x", player, score), run, 400},
        {"no replay at all", replayTarget(normal, player, score), "", 400},
        {"a body that is no replay", replayTarget(normal, player, score), std::string(2000, 'x'), 400},
        {"a replay cut short", replayTarget(normal, player, score), run.substr(0, run.size() - 1), 400},
        {"another account's name", replayTarget(normal, {player.name, other.token}, score), run, 403},
        {"no token", replayTarget(normal, {player.name, ""}, score), run, 403},
        {"a name with no account", replayTarget(normal, {"NobodyByThisName", player.token}, score), run, 403},
        {"a POST to another api", "/api/gateway.php?api=SHighScore.set&gameID=NuboNewNormal&username=" + player.name +
                                      "&user_token=" + player.token + "&score=5", run, 405},
    };
    for (const Case& c : cases) {
        HttpReply r = post(*g, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(parseJson(r.body).get("status", -1).asInt(), 0) << c.what;
        EXPECT_FALSE(parseJson(r.body)["reason"].asString().empty()) << c.what;
    }
    const std::string head = "POST " + replayTarget(normal, player, score) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    EXPECT_EQ(rawRequest(g->port(), head + "\r\n" + run).status, 411);
    EXPECT_EQ(rawRequest(g->port(), head + "Transfer-Encoding: chunked\r\n\r\n5\r\nNUBOR\r\n0\r\n\r\n").status, 411);
    EXPECT_EQ(g->get(replayTarget(normal, player, score)).status, 405);
    // A client that waits for a word before its body gets one.
    EXPECT_EQ(rawRequest(g->port(), head + "Expect: 100-continue\r\nContent-Length: 10\r\n\r\n").status, 100);
    // Ten megabytes: refused from the header, the rest read and dropped, the gateway serving on.
    HttpReply big = post(*g, replayTarget(normal, player, score), std::string(10u << 20, 'x'));
    EXPECT_EQ(big.status, 413) << big.body;
    EXPECT_EQ(g->get("/healthz").status, 200);
    // Nothing reached the verifier, and nothing any list.
    EXPECT_EQ(logged("replay verified") + logged("replay refused"), 0);
    EXPECT_EQ(list(*g, normal), Rows{});
    EXPECT_EQ(list(*g, daily(19675)), Rows{});
    // The same replay, sent as it should be, still goes through.
    EXPECT_EQ(pending(post(*g, replayTarget(normal, player, score), run)), 1);
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(list(*g, normal), (Rows{{player.name, score}}));
}

TEST_P(GatewayReplayTest, AReplayEditedToClaimMoreOrAnotherDayIsRefusedByTheCheckAndLogged) {
    auto g = startChecking();
    Account player = newAccount(*g);
    std::string more = normalRun();
    const long long claimed = finalScore(more) + 1000;
    writeInt(more, finalScoreAt(more), claimed, 4);
    EXPECT_EQ(pending(post(*g, replayTarget(normal, player, claimed), more)), 1);
    // An old day's run with today's day written in its header: the deal is not today's.
    std::string moved = oldDaily();
    writeInt(moved, dayAt(moved), today(), 8);
    EXPECT_EQ(pending(post(*g, replayTarget(daily(today()), player, finalScore(moved)), moved)), 1);
    ASSERT_TRUE(settled(2)) << readFile(logFile());
    EXPECT_EQ(logged("replay refused: NuboNewNormal " + player.name + " " + std::to_string(claimed) + ": the replay went otherwise"), 1)
        << readFile(logFile());
    EXPECT_EQ(logged("replay refused: " + daily(today()) + " " + player.name), 1);
    EXPECT_EQ(logged("not the daily deal of day " + std::to_string(today())), 1) << readFile(logFile());
    EXPECT_EQ(readFile(logFile()).find(player.token), std::string::npos);  // no token in any line
    EXPECT_EQ(list(*g, normal), Rows{});
    EXPECT_EQ(list(*g, daily(today())), Rows{});
}

TEST_P(GatewayReplayTest, TheDailyListKeepsEachAccountsFirstVerifiedRunOfTheDay) {
    auto g = startChecking();
    Account first = newAccount(*g), second = newAccount(*g);
    const std::string& run = recentDaily();
    if (run.empty()) GTEST_SKIP() << "the game's bot finished neither yesterday's nor today's daily challenge";
    const long long score = finalScore(run);
    const std::string list_ = daily(dayOf(run));
    EXPECT_EQ(pending(post(*g, replayTarget(list_, first, score), run)), 1);
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(pending(post(*g, replayTarget(list_, second, score), run)), 1);
    EXPECT_EQ(pending(post(*g, replayTarget(list_, first, score), run)), 1);  // a second attempt: counted once
    ASSERT_TRUE(settled(3));
    EXPECT_EQ(list(*g, list_), (Rows{{first.name, score}, {second.name, score}}));
    EXPECT_EQ(logged("already counted"), 1) << readFile(logFile());
    EXPECT_EQ(list(*g, normal), Rows{});  // a daily run is on no other list
    // Scores without a replay are not taken for a daily list.
    EXPECT_EQ(push(*g, list_, first, 99999), -400);
}

TEST_P(GatewayReplayTest, ACheckThatAllocatesWithoutBoundIsStoppedLoggedAndRefused) {
    // A stand-in for a game that a replay sent astray: it allocates until its address space runs out.
    const std::string standIn = dir_.file("greedy.sh");
    std::ofstream(standIn) << "#!/bin/sh\nexec awk 'BEGIN { s = \"x\"; while (1) s = s s }'\n";
    ASSERT_EQ(std::system(("chmod 755 " + standIn).c_str()), 0);
    auto g = startChecking(standIn, {"--verifier-memory", "64"});
    Account player = newAccount(*g);
    const std::string& run = normalRun();
    EXPECT_EQ(pending(post(*g, replayTarget(normal, player, finalScore(run)), run)), 1);
    ASSERT_TRUE(settled(1)) << readFile(logFile());
    EXPECT_EQ(logged("replay refused: NuboNewNormal " + player.name), 1);
    EXPECT_EQ(list(*g, normal), Rows{});
    EXPECT_EQ(g->get("/healthz").status, 200);
}

TEST_P(GatewayReplayTest, PastTheVerifiersQueueAReplayIsAnswered503) {
    // A stand-in game that says it started, then waits for the test's word on a pipe.
    const std::string go = dir_.file("go"), started = dir_.file("started");
    ASSERT_EQ(std::system(("mkfifo " + go).c_str()), 0);
    const std::string standIn = dir_.file("waiting.sh");
    std::ofstream(standIn) << "#!/bin/sh\necho >> " << started << "\nread word < " << go << "\necho score 1\n";
    ASSERT_EQ(std::system(("chmod 755 " + standIn).c_str()), 0);
    auto g = startChecking(standIn, {"--verifier-workers", "1", "--verifier-queue", "1"});
    Account player = newAccount(*g);
    const std::string& run = normalRun();
    const std::string target = replayTarget(normal, player, finalScore(run));
    // Until the stand-in has started `n` times (each start adds a line).
    auto startedTimes = [&](std::size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readFile(started).size() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return readFile(started).size() >= n;
    };
    EXPECT_EQ(pending(post(*g, target, run)), 1);
    ASSERT_TRUE(startedTimes(1)) << readFile(logFile());
    EXPECT_EQ(pending(post(*g, target, run)), 1);  // waits in the queue
    HttpReply full = post(*g, target, run);
    EXPECT_EQ(full.status, 503) << full.body;
    EXPECT_EQ(parseJson(full.body).get("status", -1).asInt(), 0);
    // One word for each check, given once it waits for it.
    std::ofstream(go) << "go\n";
    ASSERT_TRUE(startedTimes(2)) << readFile(logFile());
    std::ofstream(go) << "go\n";
    ASSERT_TRUE(settled(2)) << readFile(logFile());
    // The stand-in's "score 1" is not the run's claim: refused, saying what the run made.
    EXPECT_EQ(logged("the run made 1"), 2);
    EXPECT_EQ(list(*g, normal), Rows{});
}

TEST_P(GatewayReplayTest, ADatabaseOfTheSecondSchemaKeepsItsBestsUnverified) {
    const bool pg = GetParam() == Backend::postgresql;
    const std::string big = pg ? "bigint" : "INTEGER";
    std::string sql =
        "CREATE TABLE schema_version(version integer NOT NULL); INSERT INTO schema_version VALUES(2);"
        "CREATE TABLE accounts(name text PRIMARY KEY, password_hash text NOT NULL, token_hash text NOT NULL,"
        " created_at " + big + " NOT NULL, skeleton text NOT NULL DEFAULT '');"
        "CREATE INDEX accounts_skeleton ON accounts(skeleton);"
        "CREATE TABLE tokens(id " + std::string(pg ? "bigserial" : "INTEGER") + " PRIMARY KEY, name text NOT NULL"
        " REFERENCES accounts(name) ON DELETE CASCADE, token_hash text NOT NULL, issued_at " + big + " NOT NULL);"
        "CREATE INDEX tokens_name ON tokens(name, token_hash);"
        "CREATE TABLE scores(game_id text NOT NULL, name text NOT NULL REFERENCES accounts(name),"
        " score " + big + " NOT NULL, reached " + big + " NOT NULL, PRIMARY KEY(game_id, name));"
        "CREATE INDEX scores_rank ON scores(game_id, score DESC, reached);"
        "INSERT INTO accounts VALUES('OldOtter1234', '', '', 5, 'oldotter1234');"
        "INSERT INTO tokens(name, token_hash, issued_at) VALUES('OldOtter1234', '" +
        nubo::gateway::Credentials::tokenHash("the-old-token") + "', 5);"
        "INSERT INTO scores VALUES('NuboNewNormal', 'OldOtter1234', 40, 1);";
    if (pg) sql += "CREATE TABLE score_marks(game_id text PRIMARY KEY, mark bigint NOT NULL); CREATE SEQUENCE score_reached;";
    if (pg) {
        ASSERT_TRUE(pgExec(db(), sql));
    } else {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(db().substr(7).c_str(), &file), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
        sqlite3_close(file);
    }
    const Account old{"OldOtter1234", "the-old-token"};
    const std::string& run = normalRun();
    const long long score = finalScore(run);
    {
        auto g = startChecking();
        EXPECT_EQ(list(*g, normal), Rows{});  // kept, but never verified
        EXPECT_EQ(pending(post(*g, replayTarget(normal, old, score), run)), 1);
        ASSERT_TRUE(settled(1)) << readFile(logFile());
        EXPECT_EQ(list(*g, normal), (Rows{{old.name, score}}));
        EXPECT_EQ(g->stop(SIGTERM), 0);
    }
    auto again = start();  // the schema is current now; without checks the best sent ranks
    EXPECT_EQ(list(*again, normal), (Rows{{old.name, std::max(40LL, score)}}));
    EXPECT_EQ(push(*again, normal, old, score + 5), 1);
    EXPECT_EQ(list(*again, normal), (Rows{{old.name, score + 5}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayReplayTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest
