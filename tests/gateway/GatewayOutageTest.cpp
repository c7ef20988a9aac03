// A PostgreSQL server that stops answering (every process of a throwaway cluster of this test's own
// stopped with SIGSTOP): the requests that need no database are answered as if nothing happened,
// the ones that do fail within the time-out instead of hanging, the log says so once, and all is well
// again once the server runs on.
#include "GatewayFixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>

namespace gatewaytest {

namespace {

const std::string api = "/api/gateway.php?api=";
const std::string normal = "NuboNewNormal";

// A cluster made for this test alone (stopping the shared one would stall every other test), its
// processes stopped and resumed by pid, and removed at the end whatever happened.
class OwnCluster {
public:
    explicit OwnCluster(const std::string& dir) : dir_(dir) {
        std::string cmd = "bash " NUBO_PG_CLUSTER_SCRIPT " start " + dir_ + " >" + dir_ + ".log 2>&1";
        if (std::system(cmd.c_str()) == 0) url_ = readFile(dir_ + "/url");
        while (!url_.empty() && url_.back() == '\n') url_.pop_back();
    }
    ~OwnCluster() {
        signalAll(SIGCONT);
        std::string cmd = "bash " NUBO_PG_CLUSTER_SCRIPT " stop " + dir_ + " >/dev/null 2>&1";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    const std::string& url() const { return url_; }

    // The postmaster and every process it started.
    std::vector<pid_t> processes() const {
        std::string cluster = readFile(dir_ + "/cluster");
        while (!cluster.empty() && cluster.back() == '\n') cluster.pop_back();
        std::istringstream pidFile(readFile(cluster + "/data/postmaster.pid"));
        pid_t postmaster = 0;
        pidFile >> postmaster;
        std::vector<pid_t> out;
        if (postmaster <= 0) return out;
        out.push_back(postmaster);
        std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
        while (dirent* e = ::readdir(proc.get())) {
            pid_t pid = std::atoi(e->d_name);
            if (pid <= 0) continue;
            // /proc/PID/stat: "pid (name) state ppid ..."; the name may hold spaces, so read after ')'.
            std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == postmaster) out.push_back(pid);
        }
        return out;
    }
    void signalAll(int sig) {
        if (sig == SIGSTOP) stopped_ = processes();
        for (pid_t pid : stopped_) ::kill(pid, sig);
        if (sig == SIGCONT) stopped_.clear();
    }

private:
    std::string dir_;
    std::string url_;
    std::vector<pid_t> stopped_;
};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

class GatewayOutageTest : public GatewayFixture {};

TEST_P(GatewayOutageTest, AHungDatabaseHoldsUpOnlyTheRequestsThatNeedIt) {
    testsupport::TempDir& d = dir_;
    OwnCluster cluster(d.file("pg"));
    if (cluster.url().empty()) GTEST_SKIP() << "no PostgreSQL server programs: " << readFile(d.file("pg.log"));
    const std::string log = d.file("gateway.log");
    GatewayProcess g({"--db", cluster.url(), "--content", NUBO_GATEWAY_CONTENT, "--threads", "2", "--db-timeout",
                      "2", "--rate-limit", "0", "--no-access-log"},
                     log);
    ASSERT_TRUE(g.ok()) << readFile(log);
    Account player = newAccount(g);
    ASSERT_EQ(push(g, normal, player, 50), 1);
    ASSERT_EQ(g.get(api + "SHighScore.get&gameID=" + normal + "&limit=10&page=1").status, 200);  // now in memory
    ASSERT_EQ(g.get("/").status, 200);
    ASSERT_EQ(g.get("/healthz").status, 200);

    cluster.signalAll(SIGSTOP);
    // Requests that need the database, sent first and left waiting.
    const auto sent = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<PendingGet>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<PendingGet>(g.port(), api + "SHighScore.set&gameID=" + normal + "&username=" +
                                                                     player.name + "&score=" + std::to_string(60 + i) +
                                                                     "&user_token=" + player.token));
        waiting.push_back(std::make_unique<PendingGet>(
            g.port(), api + "SUser.synch&user_random=&username=Late" + std::to_string(i) + "&password=pw&gameID=" + normal));
    }
    waiting.push_back(std::make_unique<PendingGet>(g.port(), api + "SUser.getrandom"));
    // Then everything that needs no database: all answered while those still wait.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& target :
             {api + "SDailyReward.getCurrentTimeInSeconds", api + "SAds.get&app_name=NuboConnect_android",
              api + "SQuangCao.get&game_name=NuboConnect&platform=android&publisher=Orvel_Game",
              std::string("/lenvay/Quangcao/hd/promo_cloud_hop.png"),
              api + "SHighScore.get&gameID=" + normal + "&limit=10&page=1", std::string("/leaderboard/normal")})
            EXPECT_EQ(g.get(target).status, 200) << target;
    }
    // A page far past the end of a list held whole is empty, and known to be without asking.
    HttpReply deep = g.get(api + "SHighScore.get&gameID=" + normal + "&limit=100&page=1000000");
    EXPECT_EQ(deep.status, 200);
    EXPECT_EQ(deep.body, "[]");
    // None can have an answer before its time-out (2 s from when the gateway took it, after `sent`); a
    // machine so loaded that the requests above took longer may already have the 503s, checked below.
    std::size_t early = 0;
    for (const auto& w : waiting) early += w->answered();
    if (std::chrono::steady_clock::now() - sent < std::chrono::seconds(2)) {
        EXPECT_EQ(early, 0u) << "a request that needs the database was answered before its time-out";
    }
    // The health check answers from what the calls met, at once: no as soon as the poller noticed.
    bool down = false;
    for (int i = 0; i < 400 && !down; ++i) {
        down = g.get("/healthz").status == 503;
        if (!down) ::usleep(20000);  // polling the real server
    }
    EXPECT_TRUE(down);
    // Those that wait give up within the time-out (2 s and 1 more), with 503: nothing hangs.
    for (auto& w : waiting) EXPECT_EQ(w->wait().status, 503);

    cluster.signalAll(SIGCONT);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        up = g.get("/healthz").status == 200;
        if (!up) ::usleep(20000);
    }
    ASSERT_TRUE(up) << readFile(log);
    EXPECT_EQ(push(g, normal, player, 70), 1);
    EXPECT_EQ(g.stop(SIGTERM), 0);
    std::string said = readFile(log);
    EXPECT_EQ(count(said, "database unavailable:"), 1u) << said;
    EXPECT_EQ(count(said, "database available again"), 1u) << said;
    EXPECT_LE(count(said, "\n"), 8u) << "an outage is a line or two, not one per failed call:\n" << said;
}

// Only PostgreSQL waits on a server; the fixture's own database is not used.
INSTANTIATE_TEST_SUITE_P(Stores, GatewayOutageTest, ::testing::Values(Backend::postgresql), backendName);

}  // namespace gatewaytest
