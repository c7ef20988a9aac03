// nubo-gateway admin beside a running gateway, on both stores: lists, accounts, removed scores, bans
// and renames, each change recorded with who made it, and the running gateway's lists following
// within a second.
#include "GatewayFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

namespace gatewaytest {

namespace {

const std::string normal = "NuboNewNormal";
const std::string endless = "NuboNewEndless";
using Rows = std::vector<std::pair<std::string, long long>>;

// The first column of every row of `sql` on the test's database (no parameters: fixed texts only).
std::vector<std::string> column(const std::string& db, const std::string& sql) {
    std::vector<std::string> out;
    if (db.starts_with("sqlite:")) {
        sqlite3* file = nullptr;
        if (sqlite3_open_v2(db.substr(7).c_str(), &file, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(file, sql.c_str(), -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }
        sqlite3_close(file);
        return out;
    }
    PGconn* c = PQconnectdb(db.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    return out;
}

std::string me() {
    passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_name : std::to_string(::getuid());
}

}  // namespace

class GatewayModerationTest : public GatewayFixture {
protected:
    struct Run {
        int status;
        std::string out, err;
    };
    Run admin(const std::vector<std::string>& action) {
        std::vector<std::string> args{"admin", "--db", db()};
        args.insert(args.end(), action.begin(), action.end());
        Run r;
        r.status = GatewayProcess::runToEnd(args, dir_.file("admin.err"), dir_.file("admin.out"));
        r.out = readFile(dir_.file("admin.out"));
        r.err = readFile(dir_.file("admin.err"));
        return r;
    }
};

TEST_P(GatewayModerationTest, AModeratorsChangesReachTheRunningGatewayAndAreRecorded) {
    auto g = start();
    Account cheat, fair;
    ASSERT_EQ(sync(*g, {}, "Cheat", "cheat-pw", normal, &cheat), 1);
    ASSERT_EQ(sync(*g, {}, "Fair", "fair-pw", normal, &fair), 1);
    Account anon = newAccount(*g);
    const std::string random = anon.name;
    ASSERT_EQ(push(*g, normal, cheat, 999999), 1);
    ASSERT_EQ(push(*g, endless, cheat, 5000), 1);
    ASSERT_EQ(push(*g, normal, fair, 300), 1);
    ASSERT_EQ(push(*g, normal, anon, 200), 1);
    ASSERT_EQ(list(*g, normal), (Rows{{"Cheat", 999999}, {"Fair", 300}, {random, 200}}));  // now held in memory

    Run r = admin({"list", "normal"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t999999\tCheat\n2\t300\tFair\n3\t200\t" + random + "\n");
    r = admin({"show", "Cheat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("account: named"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("banned: no"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NuboNewNormal: 999999 (rank 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NuboNewEndless: 5000 (rank 1)"), std::string::npos) << r.out;

    // A ban: the name leaves both lists, its pushes and logins are refused, its scores are kept.
    r = admin({"ban", "Cheat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ban Cheat by " + me() + ": done"), std::string::npos) << r.err;
    EXPECT_TRUE(withinASecond([&] { return list(*g, normal) == Rows{{"Fair", 300}, {random, 200}}; })) << readFile(logFile());
    EXPECT_TRUE(list(*g, endless).empty());
    EXPECT_EQ(push(*g, normal, cheat, 1000000), -403);
    EXPECT_EQ(sync(*g, {}, "Cheat", "cheat-pw", endless), 0);
    EXPECT_NE(admin({"show", "Cheat"}).out.find("banned: yes"), std::string::npos);
    // A name banned before anyone took it cannot be made.
    EXPECT_EQ(admin({"ban", "Rude"}).status, 0);
    EXPECT_EQ(sync(*g, {}, "Rude", "pw", normal), 0);

    r = admin({"unban", "Cheat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(withinASecond([&] { return list(*g, normal).size() == 3 && list(*g, normal)[0] == Rows::value_type{"Cheat", 999999}; }));

    // One score removed; the account stays.
    r = admin({"remove", "normal", "Cheat"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(withinASecond([&] { return list(*g, normal) == Rows{{"Fair", 300}, {random, 200}}; }));
    EXPECT_EQ(list(*g, endless), (Rows{{"Cheat", 5000}}));

    // A rename keeps the scores and the password under the new name.
    r = admin({"rename", "Fair", "Polite"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(withinASecond([&] { return list(*g, normal) == Rows{{"Polite", 300}, {random, 200}}; }));
    EXPECT_EQ(push(*g, normal, fair, 400), -403);  // no such account any more
    Account polite;
    EXPECT_EQ(sync(*g, {}, "Polite", "fair-pw", normal, &polite), 1);
    EXPECT_EQ(push(*g, normal, polite, 400), 1);
    EXPECT_EQ(push(*g, normal, Account{"Polite", fair.token}, 401), 1);  // the device's token came along

    struct Refusal {
        std::vector<std::string> action;
        int status;
        std::string says;
    };
    const Refusal refusals[] = {
        {{"ban", "Rude"}, 1, "already banned"},
        {{"unban", "Nobody"}, 1, "not banned"},
        {{"remove", "normal", "Cheat"}, 1, "no such score"},
        {{"rename", "Polite", "Cheat"}, 1, "refused"},  // taken
        {{"rename", "Polite", "Rude"}, 1, "refused"},   // banned
        {{"rename", "Nobody", "Somebody"}, 1, "no such account"},
        {{"remove", "daily", "Cheat"}, 2, "normal or endless"},
        {{"ban"}, 2, "wants 1 argument"},
        {{"shout", "x"}, 2, "unknown action"},
    };
    for (const Refusal& c : refusals) {
        r = admin(c.action);
        EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Only the changes made are recorded, each with its Unix user.
    EXPECT_EQ(column(db(), "SELECT action FROM moderation_log ORDER BY id"),
              (std::vector<std::string>{"ban Cheat", "ban Rude", "unban Cheat", "remove normal Cheat",
                                        "rename Fair Polite"}));
    EXPECT_EQ(column(db(), "SELECT DISTINCT unix_user FROM moderation_log"), (std::vector<std::string>{me()}));
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayModerationTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest
