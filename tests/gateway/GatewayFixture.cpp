// The two-backend fixture: per-test databases and the request helpers.
#include "GatewayFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace gatewaytest {

namespace {

// Runs one statement on the cluster's "postgres" database; false on any failure.
bool adminExec(const std::string& sql) { return pgExec(clusterUrl(), sql); }

// Letters, digits and - _ . ~ pass unchanged; any other byte becomes % and two hex digits: a
// space, 0x20, gives %20, from 0x20 >> 4 = 2 and 0x20 & 15 = 0.
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte of 0x80 or more could be negative as a plain char: undefined for
    // isalnum and an index before the start of hex.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::sqlite ? "Sqlite" : "Postgresql";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string sqliteIntegrity(const std::string& path) {
    sqlite3* file = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(file, "PRAGMA integrity_check", -1, &s, nullptr);
        // Damage can yield several rows, of which the first is kept. The text belongs to the
        // statement, so it is copied into verdict before the finalize frees it.
        verdict = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "no row";
        sqlite3_finalize(s);
    }
    sqlite3_close(file);
    return verdict;
}

// libpq runs several statements sent in one string as one transaction and reports the last one's
// result. A text ending in a SELECT therefore gives false, as its status is PGRES_TUPLES_OK.
bool pgExec(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

std::string pgValue(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    std::string out;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) out = PQgetvalue(r, 0, 0);
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

std::string clusterUrl() {
    const char* file = std::getenv("NUBO_TEST_PG_URL_FILE");
    if (!file) return {};
    std::string url = readFile(file);
    while (!url.empty() && (url.back() == '\n' || url.back() == ' ')) url.pop_back();
    return url;
}

Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    std::string errs;
    // A null value stands for text that is not JSON: get() on it returns the caller's default and
    // a loop over it runs zero times, so push gives -1 and list no rows.
    if (!r->parse(text.data(), text.data() + text.size(), &v, &errs)) return Json::Value();
    return v;
}

void GatewayFixture::SetUp() {
    if (GetParam() == Backend::sqlite) {
        // The prefix is seven characters long, which is why substr(7) elsewhere gives the bare
        // path.
        db_ = "sqlite:" + dir_.file("gateway.sqlite");
        return;
    }
    std::string url = clusterUrl();
    if (url.empty())
        GTEST_SKIP() << "no PostgreSQL cluster: the PostgreSQL server programs are not installed "
                        "(tools/install-deps.sh installs postgresql-15)";
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, the counter the tests within
    // one process: gw_4711_0, then gw_4711_1.
    pgDatabase_ = "gw_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    ASSERT_TRUE(adminExec("CREATE DATABASE " + pgDatabase_)) << "cannot make a database in the test cluster";
    std::size_t at = url.find("/postgres?");
    ASSERT_NE(at, std::string::npos) << url;
    // "/postgres" is nine characters, so at + 9 starts at the question mark and the connection
    // parameters stay: /postgres?host=/tmp/pg becomes /gw_4711_0?host=/tmp/pg.
    db_ = url.substr(0, at) + "/" + pgDatabase_ + url.substr(at + 9);
}

void GatewayFixture::TearDown() {
    // The name is empty for SQLite and after a skip. FORCE ends sessions still open on the
    // database, which would otherwise block the drop.
    if (!pgDatabase_.empty()) adminExec("DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
}

bool GatewayFixture::execute(const std::string& sql) const {
    if (GetParam() == Backend::postgresql) return pgExec(db_, sql);
    sqlite3* file = nullptr;
    // Without the create flag a missing file is a failure, not a new empty database. The timeout
    // waits up to 5 seconds for a lock the gateway holds.
    bool ok = sqlite3_open_v2(db_.substr(7).c_str(), &file, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_busy_timeout(file, 5000) == SQLITE_OK &&
              sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(file);
    return ok;
}

std::unique_ptr<GatewayProcess> GatewayFixture::start(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--db", db_, "--content", NUBO_GATEWAY_CONTENT, "--threads", "4",
                                  "--rate-limit", "0", "--accounts-per-hour", "100000",
                                  // No replays are checked unless a test names the game binary: the
                                  // lists then rank every best sent, whatever this machine has installed.
                                  "--verifier", "none"};
    // Later options win, so a test's own limits replace the defaults above.
    args.insert(args.end(), extra.begin(), extra.end());
    auto g = std::make_unique<GatewayProcess>(args, logFile());
    EXPECT_TRUE(g->ok()) << "the gateway did not start: " << readFile(logFile());
    return g;
}

Account GatewayFixture::newAccount(const GatewayProcess& g) {
    HttpReply r = g.get("/api/gateway.php?api=SUser.getrandom");
    Json::Value v = parseJson(r.body);
    EXPECT_EQ(v.get("status", 0).asInt(), 1) << r.body;
    return Account{v.get("user_name", "").asString(), v.get("user_token", "").asString()};
}

int GatewayFixture::push(const GatewayProcess& g, const std::string& game, const Account& account, long long score) {
    std::string target = "/api/gateway.php?api=SHighScore.set&gameID=" + game + "&username=" +
                         percentEncode(account.name) + "&time=1366338649&score=" + std::to_string(score);
    if (!account.token.empty()) target += "&user_token=" + percentEncode(account.token);
    HttpReply r = g.get(target);
    if (r.status != 200) return -r.status;
    return parseJson(r.body).get("status", -1).asInt();
}

std::vector<std::pair<std::string, long long>> GatewayFixture::list(const GatewayProcess& g, const std::string& game,
                                                                    int limit, int page) {
    HttpReply r = g.get("/api/gateway.php?api=SHighScore.get&gameID=" + game + "&limit=" + std::to_string(limit) +
                        "&page=" + std::to_string(page));
    EXPECT_EQ(r.status, 200) << r.body;
    std::vector<std::pair<std::string, long long>> rows;
    // Rows keep the reply's order, so callers can compare ranks. stoll throws when a score holds
    // no number.
    for (const auto& row : parseJson(r.body))
        rows.emplace_back(row["hs_username"].asString(), std::stoll(row["hs_score"].asString()));
    return rows;
}

bool GatewayFixture::withinASecond(const std::function<bool()>& wanted) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // The condition is tested before the clock, so one that came true during the last sleep still
    // counts.
    while (!wanted()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string GatewayFixture::synchTarget(const Account& random, const std::string& name, const std::string& password,
                                        const std::string& game) {
    std::string target = "/api/gateway.php?api=SUser.synch&user_random=" + percentEncode(random.name) +
                         "&username=" + percentEncode(name) + "&password=" + percentEncode(password) +
                         "&gameID=" + game;
    if (!random.token.empty()) target += "&user_token=" + percentEncode(random.token);
    return target;
}

int GatewayFixture::sync(const GatewayProcess& g, const Account& random, const std::string& name,
                         const std::string& password, const std::string& game, Account* linked) {
    HttpReply r = g.get(synchTarget(random, name, password, game));
    if (r.status != 200) return -r.status;
    Json::Value v = parseJson(r.body);
    int status = v.get("status", -1).asInt();
    if (status == 1 && linked) *linked = Account{name, v.get("user_token", "").asString()};
    return status;
}

GatewayFixture::PushLoad::PushLoad(const GatewayProcess& g, std::string game, const std::vector<Account>& accounts) {
    // Set before the first thread starts: counted up later, it could read 0 while pushers are
    // still to come and end waitForAcks early.
    running_ = static_cast<int>(accounts.size());
    for (const Account& account : accounts) {
        // The gateway is held by reference and must outlive this object; game and account are
        // copied, since the loop outlives the constructor's arguments.
        threads_.emplace_back([this, &g, game, account] {
            for (long long score = 1; !stopping_; ++score) {
                if (push(g, game, account, score) != 1) break;
                // Recorded only after the reply, and the score before the count, so answered()
                // called after waitForAcks(n) returned n covers at least n pushes. As scores run
                // 1, 2, 3, a name's value is also its number of acknowledged pushes.
                std::lock_guard lock(mutex_);
                answered_[account.name] = score;
                ++acks_;
            }
            // Reached after a refusal as well as a stop; waitForAcks relies on it to return once
            // the gateway is gone.
            --running_;
        });
    }
}

// Destroying a std::thread that is still joinable ends the program, and the loops use this
// object's members.
GatewayFixture::PushLoad::~PushLoad() { stop(); }

// The result can be below n when the pushers ended first, so callers check it. With n = 0 it
// returns the present count at once.
int GatewayFixture::PushLoad::waitForAcks(int n) const {
    while (acks_ < n && running_ > 0) std::this_thread::yield();
    return acks_;
}

std::map<std::string, long long> GatewayFixture::PushLoad::answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

void GatewayFixture::PushLoad::stop() {
    // The flag is read between pushes, so one in flight finishes and is still recorded if
    // acknowledged. A second call, as from the destructor, finds no joinable thread.
    stopping_ = true;
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

}  // namespace gatewaytest
