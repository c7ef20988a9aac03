// Score writes and links prove the account with its token; names that hide or imitate letters are
// refused. Over real HTTP, on both stores.
#include "GatewayFixture.h"

#include "gateway/Credentials.h"

#include <sqlite3.h>

#include <csignal>

namespace gatewaytest {

namespace {

// Drives a running gateway through its HTTP calls: accounts are made, scores pushed, names linked
// with sync, and the lists read back to see what was really stored. The tests expect 1 from push
// and sync on success and minus the HTTP status on an HTTP error, so -403 is a refused token and
// -400 a refused name. State builds up from step to step inside a test, so its calls cannot be
// reordered. The first test also writes tables itself, before the gateway starts on them.
const std::string api = "/api/gateway.php?api=";
const std::string normal = "NuboNewNormal";
const std::string endless = "NuboNewEndless";
using Rows = std::vector<std::pair<std::string, long long>>;

// The name and tokenPart go into the URL as they are, so a caller must percent-encode what needs
// it. Taking the whole "&user_token=..." piece lets a case leave the parameter out or send it
// empty, which are different requests.
std::string scoreSet(const std::string& game, const std::string& name, const std::string& tokenPart) {
    return api + "SHighScore.set&gameID=" + game + "&username=" + name + "&time=1366338649&score=999" + tokenPart;
}

// Repeats a piece of several bytes, such as a UTF-8 letter; std::string's own count constructor
// repeats a single char.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Runs statements on a test database directly, as the gateway of the first schema left it.
bool execOn(Backend backend, const std::string& db, const std::string& sql) {
    if (backend == Backend::sqlite) {
        sqlite3* file = nullptr;
        // Cuts the first seven characters off the database string to leave the file path; the
        // statements run only if the open succeeded.
        bool ok = sqlite3_open(db.substr(7).c_str(), &file) == SQLITE_OK &&
                  sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // Runs on failure too, since a failed open can still leave a handle to release; closing a
        // null one does nothing.
        sqlite3_close(file);
        return ok;
    }
    return pgExec(db, sql);
}

}  // namespace

using GatewayTokensTest = GatewayFixture;

TEST_P(GatewayTokensTest, ADatabaseOfTheFirstSchemaKeepsItsTokensAndGainsSkeletons) {
    const bool pg = GetParam() == Backend::postgresql;
    // PostgreSQL's integer has four bytes, so the wide columns need bigint there, while SQLite's
    // INTEGER already holds eight.
    const std::string big = pg ? "bigint" : "INTEGER";
    std::string sql =
        "CREATE TABLE schema_version(version integer NOT NULL); INSERT INTO schema_version VALUES(1);"
        "CREATE TABLE accounts(name text PRIMARY KEY, password_hash text NOT NULL, token_hash text NOT NULL,"
        " created_at " + big + " NOT NULL);"
        "CREATE TABLE scores(game_id text NOT NULL, name text NOT NULL REFERENCES accounts(name),"
        " score " + big + " NOT NULL, reached " + big + " NOT NULL, PRIMARY KEY(game_id, name));"
        "CREATE INDEX scores_rank ON scores(game_id, score DESC, reached);"
        "INSERT INTO accounts VALUES('OldOtter1234', '', '" + nubo::gateway::Credentials::tokenHash("the old token") +
        "', 5);"
        "INSERT INTO scores VALUES('NuboNewNormal', 'OldOtter1234', 40, 1);";
    if (pg) sql += "CREATE TABLE score_marks(game_id text PRIMARY KEY, mark bigint NOT NULL); CREATE SEQUENCE score_reached;";
    // The old tables must be in place before start(), as it is the starting gateway that has to
    // bring them up to date.
    ASSERT_TRUE(execOn(GetParam(), db(), sql));
    auto g = start();
    EXPECT_EQ(list(*g, normal), (Rows{{"OldOtter1234", 40}}));
    // The table holds only the hash made above, so the client still presents the plain token.
    EXPECT_EQ(push(*g, normal, {"OldOtter1234", "the old token"}, 50), 1);
    EXPECT_EQ(push(*g, normal, {"OldOtter1234", "another token"}, 60), -403);
    EXPECT_EQ(sync(*g, {}, "O1dOtter1234", "pw", normal), 0);  // the old name has its skeleton now
    Account linked;
    // Moves the old account's score to Heir. It is 50, not 60, because the push of 60 was refused.
    EXPECT_EQ(sync(*g, {"OldOtter1234", "the old token"}, "Heir", "pw", normal, &linked), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"Heir", 50}}));
    EXPECT_EQ(g->stop(SIGTERM), 0);
    auto again = start();  // a second start finds the schema current
    // The token from the link was handed out before the stop, so this also shows that it outlives
    // a restart.
    EXPECT_EQ(push(*again, normal, linked, 55), 1);
}

TEST_P(GatewayTokensTest, WritesAndLinksWithoutTheAccountsTokenAreRefusedAndStoreNothing) {
    auto g = start();
    Account owner = newAccount(*g), other = newAccount(*g);
    ASSERT_EQ(push(*g, normal, owner, 50), 1);
    ASSERT_EQ(push(*g, endless, owner, 60), 1);
    Account named;
    ASSERT_EQ(sync(*g, other, "named", "pw", normal, &named), 1);
    std::string altered = owner.token;
    // Turns a last digit of 0 into 1 and any other into 0, so the token keeps its length but is
    // sure to differ.
    altered.back() = altered.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string target;
    };
    const Case cases[] = {
        {"a write without a token (an earlier client)", scoreSet(normal, owner.name, "")},
        {"a write with an empty token", scoreSet(normal, owner.name, "&user_token=")},
        {"a write with another account's token", scoreSet(normal, owner.name, "&user_token=" + other.token)},
        {"a write with one digit of the token changed", scoreSet(endless, owner.name, "&user_token=" + altered)},
        {"a write with the token of the name it was linked to", scoreSet(normal, owner.name, "&user_token=" + named.token)},
        {"a write for a name that has no account", scoreSet(normal, "NobodyByThisName", "&user_token=" + owner.token)},
        {"a link that would move the score without a token", synchTarget({owner.name, ""}, "thief", "pw", normal)},
        {"a link with another account's token", synchTarget({owner.name, other.token}, "thief", "pw", endless)},
        {"a link with the named account's own token", synchTarget({owner.name, named.token}, "named", "pw", normal)},
    };
    // Each refusal must show in both places a client may look: HTTP 403 and status 0 in the body.
    // The default of -1 makes a missing status fail, and a missing reason reads as an empty
    // string, which fails as well.
    for (const Case& c : cases) {
        HttpReply r = g->get(c.target);
        EXPECT_EQ(r.status, 403) << c.what << ": " << r.body;
        Json::Value v = parseJson(r.body);
        EXPECT_EQ(v.get("status", -1).asInt(), 0) << c.what;
        EXPECT_FALSE(v.isMember("user_token")) << c.what;
        EXPECT_FALSE(v["reason"].asString().empty()) << c.what;
    }
    // The refused writes carried 999 and the refused links named other accounts, so one that got
    // through would change the score or the name here.
    EXPECT_EQ(list(*g, normal), (Rows{{owner.name, 50}}));
    EXPECT_EQ(list(*g, endless), (Rows{{owner.name, 60}}));
    // Refused links handed out no token: the name made on the way holds none yet.
    EXPECT_EQ(push(*g, normal, {"thief", ""}, 1), -403);
    // The owner's own token still writes, and links its score away.
    EXPECT_EQ(push(*g, normal, owner, 70), 1);
    Account linked;
    EXPECT_EQ(sync(*g, owner, "rightful", "pw", normal, &linked), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"rightful", 70}}));
    EXPECT_EQ(push(*g, normal, linked, 75), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"rightful", 75}}));
}

TEST_P(GatewayTokensTest, TwoDevicesLinkingOneNameEachKeepTheirTokenUpToTheBound) {
    auto g = start();
    Account phone = newAccount(*g), tablet = newAccount(*g);
    ASSERT_EQ(push(*g, normal, phone, 30), 1);
    ASSERT_EQ(push(*g, normal, tablet, 80), 1);
    Account onPhone, onTablet;
    ASSERT_EQ(sync(*g, phone, "lena", "pw", normal, &onPhone), 1);
    ASSERT_EQ(sync(*g, tablet, "lena", "pw", normal, &onTablet), 1);
    // Linking the same name twice gives each device a token of its own instead of handing out the
    // first one again.
    EXPECT_NE(onPhone.token, onTablet.token);
    EXPECT_EQ(list(*g, normal), (Rows{{"lena", 80}}));  // the better of the two devices' scores
    EXPECT_EQ(push(*g, normal, onPhone, 90), 1);         // the tablet's login did not end the phone's
    EXPECT_EQ(push(*g, normal, onTablet, 95), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"lena", 95}}));
    // Each login adds one; past ten the oldest goes, the phone's first.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(sync(*g, {}, "lena", "pw", endless), 1) << i;
    // Two device links and eight logins make ten tokens, so the phone's is still held. The next
    // login is the eleventh and pushes it out.
    EXPECT_EQ(push(*g, normal, onPhone, 96), 1);
    ASSERT_EQ(sync(*g, {}, "lena", "pw", endless), 1);
    EXPECT_EQ(push(*g, normal, onPhone, 97), -403);
    // Only one token went: the tablet's, second oldest, still writes.
    EXPECT_EQ(push(*g, normal, onTablet, 98), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"lena", 98}}));
}

TEST_P(GatewayTokensTest, NamesThatHideOrImitateLettersAreRefused) {
    auto g = start();
    // The plain name must exist first, as a look-alike is refused only against a name already
    // taken.
    ASSERT_EQ(sync(*g, {}, "paypal", "pw", normal), 1);
    struct Case {
        const char* what;
        std::string name;
        int status;  // the reply's status, or minus the HTTP status
    };
    // The length limit counts bytes after NFC: eleven a's and eleven two-byte letters make 11 + 22
    // = 33, one past the 32 allowed.
    const Case cases[] = {
        {"a zero-width space inside", "pay\u200Bpal", -400},
        {"a trailing no-break space", "paypal\u00A0", -400},
        {"a leading ideographic space", "\u3000paypal", -400},
        {"a right-to-left override", "\u202Elapyap", -400},
        {"a byte order mark", "\uFEFFpaypal", -400},
        {"an unassigned code point", "pay\u0378pal", -400},
        {"a line separator", "pay\u2028pal", -400},
        {"33 bytes in NFC", std::string(11, 'a') + repeat("\u00e9", 11), -400},
        {"a Cyrillic a among Latin letters", "p\u0430ypal", 0},
        {"a digit one for a small l", "paypa1", 0},
        {"a Cyrillic er for p", "\u0440aypal", 0},
        {"eleven e-acute decomposed: 33 bytes, 22 in NFC", repeat("e\u0301", 11), 1},
        {"a space inside", "pay pal", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(sync(*g, {}, c.name, "pw", endless), c.status) << c.what;
    // The refused look-alikes leave the real name usable with its password.
    EXPECT_EQ(sync(*g, {}, "paypal", "pw", endless), 1);
    // The score write holds the same rules for its name.
    EXPECT_EQ(g->get(scoreSet(normal, "%E2%80%AEpaypal", "&user_token=0")).status, 400);
}

// GetParam() hands each test its store, so every test here runs once on SQLite and once on
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, GatewayTokensTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

}  // namespace gatewaytest
