// Every request form of the gateway and its refusals, over real HTTP, on both stores.
#include "GatewayFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace gatewaytest {

namespace {

// It ends at "api=", so a test appends the request name and then its own "&key=value" parts. Used
// alone it is a request with an empty name, which the table of malformed requests relies on.
const std::string api = "/api/gateway.php?api=";
const std::string normal = "NuboNewNormal";
const std::string endless = "NuboNewEndless";

}  // namespace

using GatewayRequestsTest = GatewayFixture;

// The names go into a set, which drops duplicates, so five entries after five requests mean that
// no two accounts share a name.
TEST_P(GatewayRequestsTest, RandomAccountsAreUniqueWithLongTokens) {
    auto g = start();
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        HttpReply r = g->get(api + "SUser.getrandom");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "application/json");
        Json::Value v = parseJson(r.body);
        EXPECT_EQ(v["status"].asInt(), 1);
        // asInt() also turns a JSON true into 1, so the check above would accept it. isNumeric()
        // pins the status to a real number.
        EXPECT_TRUE(v["status"].isNumeric());
        EXPECT_GE(v["user_token"].asString().size(), 32u);  // 128 bits or more in hex
        EXPECT_FALSE(v["user_name"].asString().empty());
        names.insert(v["user_name"].asString());
    }
    EXPECT_EQ(names.size(), 5u);
}

TEST_P(GatewayRequestsTest, ServerTimeIsPlainDecimalSeconds) {
    auto g = start();
    // The same clock as the server's: time() may read a coarser clock that lags by a tick.
    auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // The clock is read on both sides of the request, because the second may change while it is
    // under way. With 100 read before and 101 after, either answer is right and anything else
    // fails.
    long long before = seconds();
    HttpReply r = g->get(api + "SDailyReward.getCurrentTimeInSeconds");
    long long after = seconds();
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/plain");
    // An empty body has to stop the test here: find_first_not_of would report no bad character in
    // it, and stoll would throw.
    ASSERT_FALSE(r.body.empty());
    EXPECT_EQ(r.body.find_first_not_of("0123456789"), std::string::npos) << r.body;
    EXPECT_GE(std::stoll(r.body), before);
    EXPECT_LE(std::stoll(r.body), after);
}

TEST_P(GatewayRequestsTest, BestScoreIsKeptAndNeverLowered) {
    auto g = start();
    Account a = newAccount(*g);
    EXPECT_EQ(push(*g, normal, a, 50), 1);
    // A lower score is no error: the push is answered with 1 like the first, and the list still
    // shows 50 afterwards.
    EXPECT_EQ(push(*g, normal, a, 30), 1);
    EXPECT_EQ((list(*g, normal)), (std::vector<std::pair<std::string, long long>>{{a.name, 50}}));
    // This is the largest score accepted. One more, 1000000001, is in the table of refused
    // requests further down.
    EXPECT_EQ(push(*g, normal, a, 1000000000), 1);
    EXPECT_EQ(list(*g, normal).at(0).second, 1000000000);
    EXPECT_TRUE(list(*g, endless).empty());  // the modes keep separate lists
}

TEST_P(GatewayRequestsTest, PushesArrivingTogetherEachGetTheirOwnOutcome) {
    auto g = start();
    // Names with the characters a list of texts sent as one value must keep apart.
    std::vector<Account> accounts;
    for (std::string name : {"Quote\"d", "Back\\slash", "Brace{s},", "Plain"}) {
        Account named;
        // Each name is linked to a fresh random account, and the name and token that the threads
        // push with come back in `named`. The assertion stops the test before a thread could start
        // with an account that was never made.
        ASSERT_EQ(sync(*g, newAccount(*g), name, "pw one", normal, &named), 1) << name;
        accounts.push_back(named);
    }
    // Two threads an account at once, so that pushes stored together may hold one name twice, and a
    // push with a token of no account's among them.
    std::atomic<int> failed{0}, forgedAccepted{0};
    // Eight threads run at once, two for each of the four accounts. They copy the account and
    // their number t, since the loop variables move on while they run, but share the two counters,
    // which must therefore be atomic.
    std::vector<std::thread> threads;
    for (const Account& a : accounts)
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, a, t] {
                for (int s = 1; s <= 20; ++s) {
                    if (push(*g, normal, a, s * 10 + t) != 1) ++failed;
                    // A forged push goes out at s = 5, 10, 15 and 20, between valid ones from the
                    // same thread. Its score is far above any valid one, so if a shared write let
                    // it through, it would also show as the account's best in the list.
                    if (s % 5 == 0 && push(*g, normal, Account{a.name, "forged"}, 999999) != -403) ++forgedAccepted;
                }
            });
    // The counters and the list are final only once all threads have joined, so nothing is checked
    // before this.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(forgedAccepted, 0);
    auto rows = list(*g, normal);
    ASSERT_EQ(rows.size(), accounts.size());
    std::set<std::string> listed;
    for (const auto& [name, score] : rows) {
        // The best valid push is s = 20 from thread t = 1: 20 * 10 + 1 = 201. Anything lower means
        // that a push answered with 1 was lost or overwritten by a smaller one.
        EXPECT_EQ(score, 201) << name;
        listed.insert(name);
    }
    // Together with the row count above, this shows that each account has exactly one row and that
    // the special characters came back unchanged.
    for (const Account& a : accounts) EXPECT_EQ(listed.count(a.name), 1u) << a.name;
}

TEST_P(GatewayRequestsTest, ListsAreBestFirstTiesByWhoReachedItFirstAndPaged) {
    auto g = start();
    Account a = newAccount(*g), b = newAccount(*g), c = newAccount(*g), d = newAccount(*g);
    push(*g, endless, c, 10);
    push(*g, endless, a, 20);
    push(*g, endless, b, 10);
    push(*g, endless, d, 5);
    push(*g, endless, d, 10);  // d reaches 10 last
    using Rows = std::vector<std::pair<std::string, long long>>;
    // a leads with 20. The three others tie at 10 and stand in the order they got there: c, then
    // b, then d, whose earlier 5 does not count as reaching 10.
    EXPECT_EQ(list(*g, endless), (Rows{{a.name, 20}, {c.name, 10}, {b.name, 10}, {d.name, 10}}));
    // The arguments are the limit and then the page, counted from 1. Page 2 of 2 skips two rows
    // and gives the third and fourth; page 2 of 3 skips three and has one row left.
    EXPECT_EQ(list(*g, endless, 2, 2), (Rows{{b.name, 10}, {d.name, 10}}));
    EXPECT_EQ(list(*g, endless, 3, 2), (Rows{{d.name, 10}}));
    // A page past the end is an empty list, not a refusal.
    EXPECT_TRUE(list(*g, endless, 100, 2).empty());
    HttpReply raw = g->get(api + "SHighScore.get&gameID=NuboNewEndless&limit=1&page=1");
    // The raw body is compared because a parsed one would hide the form: the score is sent as a
    // string, "20", and the array holds nothing but these two keys.
    EXPECT_EQ(raw.body, "[{\"hs_score\":\"20\",\"hs_username\":\"" + a.name + "\"}]");
}

TEST_P(GatewayRequestsTest, ANewNameTakesOverTheRandomAccountsScoreOfThatMode) {
    auto g = start();
    Account r = newAccount(*g);
    push(*g, normal, r, 40);
    push(*g, endless, r, 70);
    Account named;
    // This makes the named account and moves the 40 of the mode given in the request. The 70 in
    // the other mode stays under the random name until a second request names that mode.
    EXPECT_EQ(sync(*g, r, "Jürgen K", "pw one", normal, &named), 1);
    EXPECT_EQ(named.token.size(), 64u);
    using Rows = std::vector<std::pair<std::string, long long>>;
    EXPECT_EQ(list(*g, normal), (Rows{{"Jürgen K", 40}}));
    EXPECT_EQ(list(*g, endless), (Rows{{r.name, 70}}));  // moved only by the endless link
    // The random account can be linked again after its first link, as this needs its old token to
    // be still accepted. The name is now taken, so the password must match the one it was made
    // with.
    EXPECT_EQ(sync(*g, r, "Jürgen K", "pw one", endless), 1);
    EXPECT_EQ(list(*g, endless), (Rows{{"Jürgen K", 70}}));
    // The token from the first login still works after the second one, so a new login does not end
    // an older one.
    EXPECT_EQ(push(*g, normal, named, 45), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"Jürgen K", 45}}));
    // The same letters sent decomposed (u and a combining diaeresis) are the same account.
    EXPECT_EQ(push(*g, normal, {"Ju\u0308rgen K", named.token}, 46), 1);
    // An empty account means a plain login with no random account to link. It moves no score, so
    // the 46 just pushed stays.
    EXPECT_EQ(sync(*g, {}, "Ju\u0308rgen K", "pw one", normal), 1);
    EXPECT_EQ(list(*g, normal), (Rows{{"Jürgen K", 46}}));
}

TEST_P(GatewayRequestsTest, LinkKeepsTheBetterOfTwoScores) {
    auto g = start();
    Account keeper;
    EXPECT_EQ(sync(*g, {}, "keeper", "secret", normal, &keeper), 1);
    push(*g, normal, keeper, 90);
    Account r = newAccount(*g);
    push(*g, normal, r, 60);
    // The name already has 90 and the random account brings 60. The better one stays and the
    // random account's row goes away, so one row is left, not two.
    EXPECT_EQ(sync(*g, r, "keeper", "secret", normal), 1);
    using Rows = std::vector<std::pair<std::string, long long>>;
    EXPECT_EQ(list(*g, normal), (Rows{{"keeper", 90}}));
}

TEST_P(GatewayRequestsTest, ATakenNameNeedsItsPassword) {
    auto g = start();
    Account mine = newAccount(*g);
    push(*g, normal, mine, 10);
    EXPECT_EQ(sync(*g, mine, "alice", "right", normal), 1);
    Account intruder = newAccount(*g);
    // A wrong password is an ordinary answer with status 0, unlike the refusals, which these
    // helpers report as negative numbers such as -429.
    EXPECT_EQ(sync(*g, intruder, "alice", "wrong", normal), 0);
    // Passwords are compared with regard to case: "Right" does not open what "right" made.
    EXPECT_EQ(sync(*g, {}, "alice", "Right", normal), 0);
    EXPECT_EQ(sync(*g, {}, "alice", "right", endless), 1);
    // A random account has no password, so nobody logs into one.
    Account other = newAccount(*g);
    EXPECT_EQ(sync(*g, {}, other.name, "anything", normal), 0);
    EXPECT_EQ(list(*g, normal).at(0).first, "alice");
}

TEST_P(GatewayRequestsTest, TwoLoginsToOneNewNameAtOnceAreDecidedByThePassword) {
    auto g = start();
    // The game links both lists with one login, so two requests for a name not made yet arrive together.
    Account random = newAccount(*g);
    ASSERT_EQ(push(*g, normal, random, 30), 1);
    ASSERT_EQ(push(*g, endless, random, 40), 1);
    // Both requests are begun before either answer is read. Waiting for the first here would let
    // it finish making the name, and the second would become a plain login to an existing account.
    PendingGet first(g->port(), synchTarget(random, "kim", "same", normal));
    PendingGet second(g->port(), synchTarget(random, "kim", "same", endless));
    for (PendingGet* mine : {&first, &second}) {
        HttpReply r = mine->wait();
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(parseJson(r.body).get("status", -1).asInt(), 1) << r.body;
        // Both tokens must work, whichever request made the account. The pushed 5 is below the
        // linked 30, so it tests the token without changing the lists checked below.
        EXPECT_EQ(push(*g, normal, {"kim", parseJson(r.body)["user_token"].asString()}, 5), 1);
    }
    // The name was made once, with the password both requests sent, so a different one is now
    // wrong.
    EXPECT_EQ(sync(*g, {}, "kim", "other", normal), 0);
    using Rows = std::vector<std::pair<std::string, long long>>;
    EXPECT_EQ(list(*g, normal), (Rows{{"kim", 30}}));
    EXPECT_EQ(list(*g, endless), (Rows{{"kim", 40}}));
}

TEST_P(GatewayRequestsTest, TheLeaderboardPagesShowTheTopScoresWithNamesAsText) {
    auto g = start();
    const std::string name = "<b>Zed</b>";
    Account zed;
    ASSERT_EQ(sync(*g, {}, name, "pw", normal, &zed), 1);
    ASSERT_EQ(push(*g, normal, zed, 70), 1);
    for (const char* target : {"/", "/leaderboard/normal"}) {
        HttpReply r = g->get(target);
        ASSERT_EQ(r.status, 200) << target;
        EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
        // The angle brackets must arrive as entities inside the table cell, beside the score. The
        // next check makes sure that the raw name appears nowhere else in the page, where a
        // browser would take it for markup.
        EXPECT_NE(r.body.find("<td class=\"name\">&lt;b&gt;Zed&lt;/b&gt;</td><td>70</td>"), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find(name), std::string::npos) << target;
    }
    EXPECT_NE(g->get("/leaderboard/endless").body.find("No scores yet."), std::string::npos);
    EXPECT_EQ(g->get("/").body.find("No scores yet.") != std::string::npos, true);  // endless, beside normal
    for (const char* target : {"/leaderboard", "/leaderboard/", "/leaderboard/daily", "/index.html"})
        EXPECT_EQ(g->get(target).status, 404) << target;
}

TEST_P(GatewayRequestsTest, AdsAndPromotionsComeFromTheContentFolder) {
    auto g = start();
    HttpReply ads = g->get(api + "SAds.get&app_name=NuboConnect_android");
    ASSERT_EQ(ads.status, 200);
    Json::Value a = parseJson(ads.body);
    ASSERT_TRUE(a.isArray());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a[0]["admob_bannerID"].isString());
    HttpReply qc = g->get(api + "SQuangCao.get&game_name=NuboConnect&platform=android&publisher=Orvel_Game");
    ASSERT_EQ(qc.status, 200);
    Json::Value p = parseJson(qc.body);
    ASSERT_EQ(p.size(), 2u);
    for (const auto& e : p) {
        for (const char* key : {"img", "link_qc", "des", "md5"}) EXPECT_TRUE(e[key].isString()) << key;
        HttpReply hd = g->get("/lenvay/Quangcao/hd/" + e["img"].asString());
        EXPECT_EQ(hd.status, 200);
        EXPECT_EQ(hd.contentType, "image/png");
        // The served bytes are compared with the file on disk, so the picture must arrive
        // unchanged. The same name must also exist in the sd folder, which the next request
        // checks.
        EXPECT_EQ(hd.body, readFile(std::string(NUBO_GATEWAY_CONTENT) + "/hd/" + e["img"].asString()));
        EXPECT_EQ(g->get("/lenvay/Quangcao/sd/" + e["img"].asString()).status, 200);
    }
}

TEST_P(GatewayRequestsTest, PicturePathsServeOnlyPlainNamesOfTheTwoFolders) {
    auto g = start();
    struct Case {
        const char* path;
        int status;
    };
    // The two refusals differ: a path with a broken escape or a zero byte gives 400, while one
    // that can be decoded but names no served picture gives 404. "%2F" becomes a slash, so a name
    // holding it is not a plain name and counts among the latter.
    const Case cases[] = {
        {"/lenvay/Quangcao/hd/promo_cloud_hop.png", 200},
        {"/lenvay/Quangcao/sd/promo_gem_garden.png", 200},
        {"/lenvay/Quangcao/hd/%70romo_cloud_hop.png", 200},  // an escape of a plain letter is that letter
        {"/lenvay/Quangcao/hd/../ads.json", 404},
        {"/lenvay/Quangcao/hd/..%2Fads.json", 404},
        {"/lenvay/Quangcao/hd/%2e%2e%2fads.json", 404},
        {"/lenvay/Quangcao/hd/%252e%252e%252fads.json", 404},  // decoded once: "%2e%2e%2f..." is no name
        {"/lenvay/Quangcao/hd/", 404},
        {"/lenvay/Quangcao/hd/sub/promo_cloud_hop.png", 404},
        {"/lenvay/Quangcao/xx/promo_cloud_hop.png", 404},
        {"/lenvay/Quangcao/promo_cloud_hop.png", 404},
        {"/lenvay/Quangcao/hd/missing.png", 404},
        {"/lenvay/Quangcao/hd/promo_cloud_hop.png%00", 400},
        {"/lenvay/Quangcao/hd/%zz", 400},
        {"/elsewhere", 404},
    };
    for (const auto& c : cases) {
        HttpReply r = g->get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        // A refusal carries a JSON body with status 0. A served picture is image data, so it must
        // not be parsed.
        if (c.status != 200) {
            EXPECT_EQ(parseJson(r.body)["status"].asInt(), 0) << c.path;
        }
    }
}

TEST_P(GatewayRequestsTest, MalformedRequestsAreRefusedAndStoreNothing) {
    auto g = start();
    Account a = newAccount(*g);
    // The account and token here are valid, so in the rows built on `set` the score part alone is
    // what can cause the refusal.
    const std::string set = api + "SHighScore.set&gameID=NuboNewNormal&username=" + a.name + "&time=1366338649" +
                            "&user_token=" + a.token;
    struct Case {
        std::string target;
        int status;
    };
    const Case cases[] = {
        {"/api/gateway.php", 400},
        {api + "SNothing.get", 400},
        {api, 400},
        {api + "SHighScore.set&api=SHighScore.get", 400},
        {set, 400},                                     // no score
        {set + "&score=-1", 400},
        {set + "&score=+5", 400},
        {set + "&score=1000000001", 400},
        {set + "&score=12abc", 400},
        {set + "&score=%20%205", 400},
        {set + "&score=5&score=6", 400},
        {api + "SHighScore.set&gameID=Other&username=" + a.name + "&score=5&user_token=" + a.token, 400},
        {api + "SHighScore.set&gameID=NuboNewNormal&score=5", 400},
        {api + "SHighScore.set&gameID=NuboNewNormal&username=%FF&score=5", 400},
        {api + "SHighScore.set&gameID=NuboNewNormal&username=a%0Ab&score=5", 400},
        {api + "SHighScore.set&gameID=NuboNewNormal&username=" + std::string(33, 'n') + "&score=5", 400},
        {api + "SHighScore.get&gameID=NuboNewNormal&limit=0&page=1", 400},
        {api + "SHighScore.get&gameID=NuboNewNormal&limit=101&page=1", 400},
        {api + "SHighScore.get&gameID=NuboNewNormal&limit=10&page=0", 400},
        {api + "SHighScore.get&gameID=NuboNewNormal&limit=10", 400},
        {api + "SHighScore.get&gameID=Nope&limit=10&page=1", 400},
        {api + "SUser.synch&username=bob&password=p&gameID=NuboNewNormal", 400},  // no user_random
        {api + "SUser.synch&user_random=&username=bob&password=&gameID=NuboNewNormal", 400},
        {api + "SUser.synch&user_random=&username=%20bob&password=p&gameID=NuboNewNormal", 400},
        {api + "SUser.synch&user_random=&username=bob&password=" + std::string(129, 'p') + "&gameID=NuboNewNormal",
         400},
        {api + "SAds.get", 400},
        {api + "SQuangCao.get&game_name=NuboConnect&platform=android", 400},
    };
    for (const auto& c : cases) {
        HttpReply r = g->get(c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        Json::Value v = parseJson(r.body);
        EXPECT_EQ(v["status"].asInt(), 0) << c.target;
        EXPECT_FALSE(v["reason"].asString().empty()) << c.target;
    }
    // The account above could have stored a score with its token, so an empty list shows that none
    // of the refused pushes left one behind.
    EXPECT_TRUE(list(*g, normal).empty());
    EXPECT_EQ(sync(*g, {}, "bob", "p", normal), 1);  // none of the refused forms made "bob"
}

TEST_P(GatewayRequestsTest, WrongPasswordsAreLimitedPerNameBeforeAnyHashing) {
    auto g = start();
    ASSERT_EQ(sync(*g, {}, "carol", "good", normal), 1);
    // Ten wrong passwords are each checked and answered with 0; the eleventh is refused unchecked.
    // The login that made the account does not use up one of the ten.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sync(*g, {}, "carol", "bad" + std::to_string(i), normal), 0) << i;
    EXPECT_EQ(sync(*g, {}, "carol", "bad", normal), -429);
    EXPECT_EQ(sync(*g, {}, "carol", "good", normal), -429);  // even the right one, until the window ends
    EXPECT_EQ(sync(*g, {}, "dave", "other", normal), 1);     // other names are untouched
}

TEST_P(GatewayRequestsTest, ABurstOfGuessesSentAtOnceStopsAtTheLimit) {
    // Four threads let the guesses be handled in parallel, which a separate test and count would
    // not survive: several guesses could pass the test before any was counted.
    auto g = start({"--threads", "4"});
    ASSERT_EQ(sync(*g, {}, "hank", "good", normal), 1);
    // All 200 are in flight together, on several event loops: the limit test and the count are one
    // step, so no more than ten passwords are ever checked.
    std::vector<std::unique_ptr<PendingGet>> guesses;
    for (int i = 0; i < 200; ++i)
        guesses.push_back(std::make_unique<PendingGet>(g->port(), synchTarget({}, "hank", "bad" + std::to_string(i), normal)));
    int wrong = 0, limited = 0;
    for (auto& guess : guesses) {
        HttpReply r = guess->wait();
        if (r.status == 429) ++limited;
        // The default of -1 matters: a missing status read with asInt() would come out as 0 and be
        // counted as a checked wrong password.
        if (r.status == 200 && parseJson(r.body).get("status", -1).asInt() == 0) ++wrong;
    }
    // 10 + 190 = 200, so these two checks also account for every guess: one that failed in some
    // other way would leave a sum short.
    EXPECT_EQ(wrong, 10);
    EXPECT_EQ(limited, 190);
    EXPECT_EQ(sync(*g, {}, "hank", "good", normal), -429);
}

TEST_P(GatewayRequestsTest, ALoginBeingHashedHoldsUpNoOtherRequest) {
    auto g = start({"--threads", "1"});  // one event loop for every connection
    ASSERT_EQ(sync(*g, {}, "ivy", "right", normal), 1);
    struct Case {
        std::string login;
        int status;
    };
    const Case cases[] = {
        {"username=ivy&password=wrong", 0},      // a taken name: its password is checked
        {"username=jack&password=fresh", 1},     // a free name: its password is hashed
    };
    for (const Case& c : cases) {
        PendingGet login(g->port(), api + "SUser.synch&user_random=&" + c.login + "&gameID=" + normal);
        // Answered while the password is still being worked on: the loop is free the whole time.
        EXPECT_EQ(g->get("/healthz").status, 200) << c.login;
        EXPECT_EQ(g->get(api + "SHighScore.get&gameID=" + normal + "&limit=10&page=1").status, 200) << c.login;
        // This must come after both replies and before wait(). If the password were worked on in
        // the event loop, the requests above would have queued behind it and the login would be
        // answered by now. The check depends on hashing taking longer than two small requests.
        EXPECT_FALSE(login.answered()) << c.login << ": the login was answered before the requests after it";
        HttpReply r = login.wait();
        ASSERT_EQ(r.status, 200) << c.login;
        EXPECT_EQ(parseJson(r.body).get("status", -1).asInt(), c.status) << c.login;
    }
}

TEST_P(GatewayRequestsTest, RequestRateAndNewAccountsArePerAddress) {
    {
        auto g = start({"--rate-limit", "1"});  // a burst of 2, then one a second
        int refused = 0;
        for (int i = 0; i < 6; ++i) refused += g->get(api + "SDailyReward.getCurrentTimeInSeconds").status == 429;
        // Of six quick requests two pass on the burst and four are refused. The bound is 3 because
        // one more may pass if a second goes by during the loop.
        EXPECT_GE(refused, 3);
        EXPECT_EQ(g->get("/healthz").status, 200);  // health checks are not limited
    }
    // The limit counts new accounts however they are made: the random one and "erin" use up both,
    // and then a random account and a new name are refused alike.
    auto g = start({"--accounts-per-hour", "2"});
    EXPECT_EQ(g->get(api + "SUser.getrandom").status, 200);
    EXPECT_EQ(sync(*g, {}, "erin", "pw", normal), 1);
    EXPECT_EQ(g->get(api + "SUser.getrandom").status, 429);
    EXPECT_EQ(sync(*g, {}, "frank", "pw", normal), -429);
    EXPECT_EQ(sync(*g, {}, "erin", "pw", endless), 1);  // logging in makes no account
}

TEST_P(GatewayRequestsTest, AccessLogHoldsNoSecretsOrQueryValues) {
    auto g = start();
    HttpReply r = g->get(api + "SUser.getrandom");
    Account random{parseJson(r.body)["user_name"].asString(), parseJson(r.body)["user_token"].asString()};
    Account gina;
    sync(*g, random, "gina", "Sup3rSecretPw", normal, &gina);
    // A score of many digits: a short one could turn up by chance inside a latency figure.
    push(*g, normal, gina, 918273645);
    g->get(api + "SAds.get&app_name=SomeAppName");
    // The server is stopped before its log is read, so no line can still be added after the
    // search.
    EXPECT_EQ(g->stop(SIGTERM), 0);
    std::string log = readFile(logFile());
    for (const std::string& secret : {std::string("Sup3rSecretPw"), random.token, gina.token, std::string("gina"), random.name,
                                      std::string("SomeAppName"), std::string("918273645")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
    // Without these two checks an empty log would pass the search above. They also show what a
    // line does hold: the request name, the mode and the status. The score pushed above is within
    // the limit, so its request is logged with 200.
    EXPECT_NE(log.find("SUser.synch NuboNewNormal 200"), std::string::npos) << log;
    EXPECT_NE(log.find("SHighScore.set NuboNewNormal 200"), std::string::npos) << log;
}

TEST_P(GatewayRequestsTest, HangupRereadsTheContentFolderAndTermStopsCleanly) {
    namespace fs = std::filesystem;
    std::string content = dir_.file("content");
    // The test overwrites promotions.json, so it works on a copy and leaves the folder the other
    // tests read as it is.
    fs::copy(NUBO_GATEWAY_CONTENT, content, fs::copy_options::recursive);
    auto g = start({"--content", content});
    const std::string qc = api + "SQuangCao.get&game_name=NuboConnect&platform=android&publisher=Orvel_Game";
    ASSERT_EQ(parseJson(g->get(qc).body).size(), 2u);
    // The stream is a temporary that closes at the end of this statement. The file is therefore
    // complete before the signal goes out; a named stream could still hold the text in its buffer
    // when the server reads.
    std::ofstream(content + "/promotions.json") << R"([{"img": "promo_cloud_hop.png", "link_qc": "L", "des": "D"}])";
    g->signal(SIGHUP);
    // The reload runs on the server's own threads: wait for its log line, then ask again.
    for (int i = 0; i < 500 && readFile(logFile()).find("content reloaded") == std::string::npos; ++i)
        g->get("/healthz");
    EXPECT_EQ(parseJson(g->get(qc).body).size(), 1u);
    // Bad folders keep the last good one: text that is no JSON, a wrong type inside, nesting past
    // the JSON reader's limit.
    const std::string bad[] = {"broken", R"([{"img": "promo_cloud_hop.png", "link_qc": {}}])",
                               std::string(1001, '[') + std::string(1001, ']')};
    // The log keeps the lines of earlier reloads, so finding one failure proves nothing about the
    // latest. The messages are counted instead, each search starting one character past the last
    // hit.
    auto failures = [&] {
        std::string log = readFile(logFile());
        std::size_t n = 0;
        for (auto at = log.find("reload failed"); at != std::string::npos; at = log.find("reload failed", at + 1)) ++n;
        return n;
    };
    // Round k waits for k + 1 failures in total, so 1, 2 and 3. The wait is bounded: if a bad
    // folder were accepted, the loop would end after 500 requests and the check below would fail.
    for (std::size_t k = 0; k < std::size(bad); ++k) {
        std::ofstream(content + "/promotions.json") << bad[k];
        g->signal(SIGHUP);
        for (int i = 0; i < 500 && failures() < k + 1; ++i) g->get("/healthz");
        EXPECT_EQ(failures(), k + 1);
        // One promotion is the content of the last good reload. Two would mean a fall back to the
        // folder as it was at start.
        EXPECT_EQ(parseJson(g->get(qc).body).size(), 1u);
    }
    EXPECT_EQ(g->stop(SIGTERM), 0);
    // The same bad folder at start: exit 1 with a message, no crash.
    EXPECT_EQ(GatewayProcess::runToEnd({"--db", db(), "--content", content}, dir_.file("start.log")), 1);
    EXPECT_NE(readFile(dir_.file("start.log")).find("content folder"), std::string::npos);
    // The same store serves again after the failed start, and SIGINT ends the server with 0 just
    // as SIGTERM does.
    auto again = start();
    EXPECT_EQ(again->stop(SIGINT), 0);
}

// Each TEST_P of this suite runs once per store, so a test added above is covered on both without
// further work.
INSTANTIATE_TEST_SUITE_P(Stores, GatewayRequestsTest, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         backendName);

TEST(GatewayCommandLineTest, BadOptionsExitTwoWithAMessage) {
    testsupport::TempDir d;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row gives the arguments and a part of the message they must cause. Both ways of giving
    // a value are covered, and "--listen=" counts as having none. After "--" nothing is read as an
    // option, so "--threads" there is a stray argument.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "8320"}, "--listen wants HOST:PORT"},
        {{"--listen", "127.0.0.1:99999"}, "a port from 0 to 65535"},
        {{"--listen", "127.0.0.1:-1"}, "a port from 0 to 65535"},
        {{"--listen", "127.0.0.1:8x"}, "a port from 0 to 65535"},
        {{"--listen", ":8320"}, "a port from 0 to 65535"},
        {{"--db", "mysql://x"}, "--db wants sqlite:PATH or postgresql://"},
        {{"--threads", "0"}, "--threads wants a number from 1 to 256"},
        {{"--threads", "many"}, "--threads wants a number"},
        {{"--threads=many"}, "--threads wants a number"},
        {{"--listen="}, "--listen needs a value"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--no-access-log=yes"}, "--no-access-log takes no value"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--", "--threads"}, "unexpected argument '--threads'"},
        {{"--trusted-proxy", "10.0.0.0/33"}, "--trusted-proxy: '10.0.0.0/33' is no address range"},
        {{"--metrics-from=localhost"}, "--metrics-from: 'localhost' is no address range"},
        {{"--log-format", "xml"}, "--log-format wants text or json"},
        {{"--failed-logins-per-name", "0"}, "--failed-logins-per-name wants a number from 1"},
        {{"--failed-logins-per-address", "x"}, "--failed-logins-per-address wants a number from 1"},
        {{"--db-connections", "0"}, "--db-connections wants a number from 1 to 1000"},
        {{"--db-connections=1001"}, "--db-connections wants a number from 1 to 1000"},
    };
    for (const auto& c : cases) {
        // Exit code 2 is for a command line that cannot be used; a start that fails later, as with
        // a bad content folder, ends with 1.
        EXPECT_EQ(GatewayProcess::runToEnd(c.args, d.file("err")), 2);
        const std::string err = readFile(d.file("err"));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // One line saying what is wrong, one pointing at the help: no wall of usage.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        EXPECT_NE(err.find("Try 'nubo-gateway --help'"), std::string::npos) << err;
    }
    // Help that was asked for is a success: it exits with 0 and goes to the output file, not to
    // the one that collects the error messages.
    EXPECT_EQ(GatewayProcess::runToEnd({"--help"}, d.file("err"), d.file("out")), 0);
    EXPECT_NE(readFile(d.file("out")).find("--listen HOST:PORT"), std::string::npos);
    for (const char* v : {"--version", "-V"}) {
        EXPECT_EQ(GatewayProcess::runToEnd({v}, d.file("err"), d.file("out")), 0);
        // The whole output is compared, so the version line must stand alone, with no other text
        // around it.
        EXPECT_EQ(readFile(d.file("out")), std::string("nubo-gateway ") + NUBO_VERSION + "\n");
    }
}

TEST(GatewayCommandLineTest, ValuesAfterAnEqualsSignServe) {
    testsupport::TempDir d;
    // The process is made directly and not through the fixture's start(), so these options are the
    // only ones it gets, and the database path too must be read from behind an equals sign.
    GatewayProcess g({"--db=sqlite:" + d.file("g.sqlite"), "--threads=2", "--no-access-log"}, d.file("log"));
    ASSERT_TRUE(g.ok()) << readFile(d.file("log"));
    EXPECT_EQ(g.get("/healthz").status, 200);
    EXPECT_EQ(g.stop(SIGTERM), 0);
}

}  // namespace gatewaytest
