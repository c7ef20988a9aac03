// The gateway account against a real HTTP server on 127.0.0.1: fresh, random and logged-in states, the
// two link requests, and where the password may and may not go.
#include "online/AccountSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "host/HostCallbacks.h"
#include "online/OnlineFixture.h"
#include "support/LogCapture.h"

namespace {

using nubo::AccountSystem;

// Contains "&", a space and "#", which would cut or split a form field if sent unescaped. Searches
// for leaks use "s3cr", the part before these characters, so they find an escaped copy as well.
constexpr const char* kPassword = "s3cr&t pw#1";

// Writes a null text down as "(null)", which keeps a withheld name or password apart from an empty
// one.
class Recorder : public nubo::AccountListener {
public:
    void onLoginMessage(int code, const char* username, const char* password) override {
        codes.push_back(code);
        names.push_back(username ? username : "(null)");
        passwords.push_back(password ? password : "(null)");
    }
    std::vector<int> codes;
    std::vector<std::string> names;
    std::vector<std::string> passwords;
};

class AccountSystemTest : public testsupport::OnlineFixture {
protected:
    // Default answers for the two gateway requests: a confirmed random account with its token, and
    // a confirmed link with another token. A test changes one by calling answer again under the
    // same name.
    void SetUp() override {
        OnlineFixture::SetUp();
        gateway.answer("SUser.getrandom", R"({"status": 1, "user_name": "guest4711", "user_token": "tok-1"})");
        gateway.answer("SUser.synch", R"({"status": 1, "user_token": "named-tok"})");
    }

    // Fetched through share() at each use, because tests call resetInstance midway and a reference
    // kept from before would belong to the old store.
    DataEncrypt& store() { return DataEncrypt::share(); }
    std::string stored(const char* key) {
        const char* text = store().getCStringForKey(key);
        return text ? text : "(absent)";
    }
    // Every byte of every file under the writable directory, and the store's document in clear.
    std::string everythingWritten() {
        // The document is included as text because a search of the file's bytes would miss a
        // secret that is stored encoded.
        std::string all = store().printDocument();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            all += bytes.str();
        }
        return all;
    }

    // The account gets a function instead of a reference to the store, so it follows the store
    // across resetInstance. The http member comes from the base class and is therefore built
    // before this one.
    engine::RefPtr<AccountSystem> account = engine::makeRef<AccountSystem>(http, [] () -> DataEncrypt& {
        return DataEncrypt::share();
    });
};

TEST_F(AccountSystemTest, FreshThenRandomThenLoggedIn) {
    EXPECT_TRUE(account->firstRun());
    EXPECT_FALSE(account->isLogin());
    // The answer is empty because the request has only been started; its reply is handled during
    // settle().
    EXPECT_EQ(account->getAccount(), std::nullopt);  // starts the creation
    settle();
    EXPECT_FALSE(account->firstRun());
    EXPECT_EQ(account->getAccount(), "guest4711");
    EXPECT_EQ(stored(AccountSystem::kTokenKey), "tok-1");
    EXPECT_EQ(account->getToken(), "tok-1");

    Recorder recorder;
    account->addListener(&recorder);
    // Stands for the host's answer to the login dialog: code 1 with a name starts the link
    // requests.
    account->onLoginMessage(1, "ann", kPassword);
    settle();
    auto links = gateway.requestsTo("SUser.synch");
    // Must be an assertion, since the lines below index both entries.
    ASSERT_EQ(links.size(), 2u);
    // Both go out in the same frame, so they may arrive in either order.
    std::set<std::string> gameIds{links[0]["gameID"], links[1]["gameID"]};
    // One login links the account once per game ID, so both games' scores can follow it.
    EXPECT_EQ(gameIds, (std::set<std::string>{"NuboNewNormal", "NuboNewEndless"}));
    for (auto& link : links) {
        EXPECT_EQ(link["user_random"], "guest4711");
        EXPECT_EQ(link["username"], "ann");
        EXPECT_EQ(link["password"], kPassword);  // arrives whole: "&", " " and "#" were escaped
        EXPECT_EQ(link["user_token"], "tok-1");  // the random account's, so its scores may move
    }
    EXPECT_TRUE(account->isLogin());
    EXPECT_EQ(account->getAccount(), "ann");
    EXPECT_EQ(account->getToken(), "named-tok");  // from now on the named account's own
    // The name was pending only while the links were under way; the confirmed reply clears it.
    EXPECT_EQ(account->getPendingUsername(), std::nullopt);
    // Listeners hear the name, never the password.
    EXPECT_EQ(recorder.codes, std::vector<int>{1});
    EXPECT_EQ(recorder.names, std::vector<std::string>{"ann"});
    EXPECT_EQ(recorder.passwords, std::vector<std::string>{"(null)"});

    // The states survive a restart.
    DataEncrypt::resetInstance();
    EXPECT_TRUE(account->isLogin());
    EXPECT_EQ(account->getAccount(), "ann");
    // By now the login has been sent and its result stored, so this covers the file as well as the
    // document in clear.
    EXPECT_EQ(everythingWritten().find("s3cr"), std::string::npos);
}

TEST_F(AccountSystemTest, EarlyAsksAtOnceSendOneCreationAndWaitersRunOnceItIsAnswered) {
    std::vector<std::string> seen;
    account->whenSettled([&] { seen.push_back("idle"); });  // nothing on its way: at once
    // The first ask sends the request; the other two find it still on its way and send nothing,
    // hence the count of 1 below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(account->getAccount(), std::nullopt);
    account->whenSettled([&] { seen.push_back(account->getAccount().value_or("none")); });
    // The second waiter is queued and has not run, because the creation is unanswered until
    // settle().
    EXPECT_EQ(seen, std::vector<std::string>{"idle"});
    settle();
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"idle", "guest4711"}));
    // A failed creation settles too, and the next ask asks again.
    DataEncrypt::resetInstance();
    // The reset alone would load the saved account again; without the file the store is back at
    // its first run.
    std::filesystem::remove(dir.file(DataEncrypt::kFileName));
    gateway.answer("SUser.getrandom", testsupport::TestHttpServer::Response{503, "{}"});
    account->getAccount();
    // A waiter is told that the request is over, not how it went, so it has to look at firstRun()
    // itself.
    account->whenSettled([&] { seen.push_back(account->firstRun() ? "failed" : "made"); });
    settle();
    EXPECT_EQ(seen.back(), "failed");
    account->getAccount();
    settle();
    // One request was answered, one failed, and one was sent by the ask after the failure.
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 3u);
}

TEST_F(AccountSystemTest, ARecordOfAnEarlierVersionWithoutATokenGetsANewRandomAccount) {
    // Logged in under a name that never got a token: a new random account, and the login button again.
    store().setStringForKey(AccountSystem::kAccountKey, "oldname");
    // This token belongs to the random account and not to "oldname", so while the record says
    // logged in it must not be handed out, and getToken gives nothing.
    store().setStringForKey(AccountSystem::kTokenKey, "random-tok");
    store().setBoolForKey(AccountSystem::kFirstRunKey, false);
    store().setBoolForKey(AccountSystem::kIsLoginKey, true);
    EXPECT_EQ(account->getToken(), std::nullopt);
    // A name without a usable token counts as no account: the ask returns nothing and starts a
    // creation, just as on a first run.
    EXPECT_EQ(account->getAccount(), std::nullopt);
    settle();
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
    EXPECT_EQ(account->getAccount(), "guest4711");
    EXPECT_EQ(account->getToken(), "tok-1");
    // The new random account replaces the login as well; otherwise it would pass for a named one.
    EXPECT_FALSE(account->isLogin());
    // Never logged in: the random account's token it kept still proves that account.
    store().setStringForKey(AccountSystem::kAccountKey, "guest12");
    store().setStringForKey(AccountSystem::kTokenKey, "kept-tok");
    // An empty user token counts as none. Since the creation above ended the login, the token
    // under kTokenKey is used instead.
    store().setStringForKey(AccountSystem::kUserTokenKey, "");
    EXPECT_EQ(account->getAccount(), "guest12");
    EXPECT_EQ(account->getToken(), "kept-tok");
    settle();
    // Still the one request from the first half: the kept token was enough, so no further account
    // was asked for.
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
}

TEST_F(AccountSystemTest, ACreationReplyStoresOnlyWhenItIsAConfirmedAccount) {
    const std::string huge(3000, 'n');
    const struct {
        std::string body;
        std::optional<std::string> account;
    } cases[] = {
        {R"({"status": 0, "user_name": "g", "user_token": "t"})", std::nullopt},
        {R"({"status": "1", "user_name": "g", "user_token": "t"})", std::nullopt},
        {R"({"user_name": "g", "user_token": "t"})", std::nullopt},
        {R"({"status": 1, "user_name": 42, "user_token": "t"})", std::nullopt},
        {R"({"status": 1, "user_name": ["g"], "user_token": "t"})", std::nullopt},
        {R"({"status": 1, "user_name": "a\u0001b", "user_token": "t"})", std::nullopt},
        {R"({"status": 1, "user_name": ")" + huge + R"(", "user_token": "t"})", std::nullopt},
        {R"([1, 2])", std::nullopt},
        {"not json", std::nullopt},
        {R"({"status": 1e400})", std::nullopt},
        {R"({"status": 1})", std::nullopt},  // no name or token: nothing the account can use
        {R"({"status": 1, "user_name": "g"})", std::nullopt},
        {R"({"status": 1, "user_name": "   ", "user_token": "t"})", std::nullopt},  // reads back as nothing
        {R"({"status": 1, "user_name": "g", "user_token": " \t "})", std::nullopt},
        {R"({"status": 1, "user_name": " g ", "user_token": "t"})", std::string(" g ")},
        {R"({"status": 1, "user_name": ")" + std::string(300, 'g') + R"(", "user_token": "t"})", std::string(255, 'g')},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters so that the row with the 3000-letter name does not flood the
        // failure message.
        SCOPED_TRACE(c.body.substr(0, 80));
        // Gives each row an empty store, so firstRun() tells about this reply and not an earlier
        // one.
        DataEncrypt::resetInstance();
        std::filesystem::remove(dir.file(DataEncrypt::kFileName));
        gateway.answer("SUser.getrandom", c.body);
        account->requestCreateAccount();
        settle();
        // The flag flips exactly when an account was stored.
        EXPECT_EQ(account->firstRun(), !c.account.has_value());
        if (c.account) {
            EXPECT_EQ(account->getAccount(), *c.account);
        }
    }
    // A confirmed body with a failed status counts as a failure.
    DataEncrypt::resetInstance();
    std::filesystem::remove(dir.file(DataEncrypt::kFileName));
    gateway.answer("SUser.getrandom", testsupport::TestHttpServer::Response{500, R"({"status": 1, "user_name": "g"})"});
    account->requestCreateAccount();
    settle();
    EXPECT_TRUE(account->firstRun());
}

TEST_F(AccountSystemTest, OnlyTheFirstConfirmedLinkIsStored) {
    account->getAccount();
    settle();
    // Sends two links with "ann" pending. Replies are handled in settle(), so the next line
    // replaces the pending name with "bob" before the first of them is looked at.
    account->onLoginMessage(1, "ann", "pw");
    account->requestSyncAccount("bob", "pw", std::string("guest4711"), "NuboNewNormal");  // a later link
    settle();
    // Two from the login and one sent directly. The first confirmed reply stores "bob" and ends
    // the pending state; the remaining two then change nothing.
    EXPECT_EQ(gateway.requestsTo("SUser.synch").size(), 3u);
    EXPECT_EQ(account->getAccount(), "bob");  // pendingUsername held the latest name when the first reply came
    EXPECT_TRUE(account->isLogin());
}

TEST_F(AccountSystemTest, ARefusedLinkLeavesTheAccount) {
    account->getAccount();
    settle();
    // In order: a refusal, a status that is true instead of 1, a reply that is no object, one that
    // is no JSON, a confirmation without a token, and one whose token is a number.
    for (const char* body : {R"({"status": 0})", R"({"status": true})", "[]", "oops", R"({"status": 1})",
                             R"({"status": 1, "user_token": 7})"}) {
        gateway.answer("SUser.synch", body);
        // Logging in again with the same name also shows that a refused link does not block the
        // next attempt.
        account->onLoginMessage(1, "ann", "pw");
        settle();
        EXPECT_FALSE(account->isLogin()) << body;
        EXPECT_EQ(account->getAccount(), "guest4711");
    }
}

TEST_F(AccountSystemTest, ABlankLoginNameIsRefusedBeforeAnythingIsSent) {
    account->getAccount();
    settle();
    // Taken after the random account has settled, so its request is not counted against the
    // logins.
    const size_t before = gateway.server.requestCount();
    Recorder recorder;
    account->addListener(&recorder);
    for (const char* name : {"", " ", "   ", "\t"}) account->onLoginMessage(1, name, "pw");
    settle();
    EXPECT_EQ(gateway.server.requestCount(), before);
    // Four names made of nothing or blanks, four answers with code 0: the listener hears of a
    // failed login although the host reported code 1.
    EXPECT_EQ(recorder.codes, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(account->isLogin());
    // The account holds the listener by pointer and, as a fixture member, outlives this local.
    account->removeListner(&recorder);
}

TEST_F(AccountSystemTest, LoginCodeZeroSendsNothing) {
    Recorder recorder;
    account->addListener(&recorder);
    // Code 0 comes without texts, so both pointers are null and have to be passed on as they are.
    account->onLoginMessage(0, nullptr, nullptr);
    settle();
    // Not even a random account is requested, although none exists yet.
    EXPECT_EQ(gateway.server.requestCount(), 0u);
    EXPECT_EQ(recorder.codes, std::vector<int>{0});
    EXPECT_EQ(recorder.names, std::vector<std::string>{"(null)"});
    account->removeListner(&recorder);
    account->removeListner(&recorder);  // absent: nothing changes
    account->onLoginMessage(0, nullptr, nullptr);
    // The second answer went to nobody, so the count stays at the one from before the removal.
    EXPECT_EQ(recorder.codes.size(), 1u);
}

TEST_F(AccountSystemTest, LoginBeforeTheRandomAccountLinksAnEmptyOneAndAsksForIt) {
    // No account has been asked for yet, so there is no random name to link. The login goes out
    // with an empty user_random and starts the creation as well, which makes three requests.
    account->onLoginMessage(1, "ann", "pw");
    settle();
    auto links = gateway.requestsTo("SUser.synch");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]["user_random"], "");
    EXPECT_EQ(gateway.requestsTo("SUser.getrandom").size(), 1u);
    EXPECT_TRUE(account->isLogin());
    // The reply with "guest4711" arrives in the same settle() and must not take the place of the
    // name just linked.
    EXPECT_EQ(account->getAccount(), "ann");
}

TEST_F(AccountSystemTest, APlainHttpGatewayElsewhereIsNeverSentThePassword) {
    testsupport::LogCapture log;
    // A documentation address: had anything been sent, it would go nowhere.
    ASSERT_TRUE(nubo::GameSettings::setGatewayBase("http://192.0.2.1:8320"));
    Recorder recorder;
    account->addListener(&recorder);
    // There is no settle() after this: the refusal is decided inside the call, before a request is
    // made. The other tests can log in because their gateway is on 127.0.0.1.
    account->onLoginMessage(1, "ann", kPassword);
    EXPECT_EQ(recorder.codes, std::vector<int>{0});  // answered as a failed login
    EXPECT_TRUE(log.contains("login not sent"));
    EXPECT_EQ(log.joined().find("s3cr"), std::string::npos);
    EXPECT_FALSE(account->isLogin());
    // A name left pending could later be stored by a confirmed reply it does not belong to.
    EXPECT_EQ(account->getPendingUsername(), std::nullopt);
    http.shutdown();  // the creation request that getAccount started goes nowhere either
}

TEST_F(AccountSystemTest, ThePasswordNeverReachesALogOrAFile) {
    testsupport::LogCapture log;
    account->getAccount();
    settle();
    gateway.answer("SUser.synch", testsupport::TestHttpServer::Response{500, "down"});  // logged as a failure
    // Takes the failing path first, because a failed request is logged and could drag the form
    // body or the reply into the log.
    account->onLoginMessage(1, "ann", kPassword);
    settle();
    gateway.answer("SUser.synch", R"({"status": 1, "user_token": "named-secret-tok"})");
    account->onLoginMessage(1, "ann", kPassword);
    settle();
    EXPECT_TRUE(account->isLogin());
    EXPECT_EQ(log.joined().find("s3cr"), std::string::npos);
    // "tok" is part of "tok-1", of "named-secret-tok" and of the field name user_token, so one
    // search covers both tokens and a logged request or reply.
    EXPECT_EQ(log.joined().find("tok"), std::string::npos);  // no token is ever logged
    EXPECT_EQ(log.joined().find("password="), std::string::npos);
    // Runs after the successful login, when the account has been written to the store.
    EXPECT_EQ(everythingWritten().find("s3cr"), std::string::npos);
}

TEST_F(AccountSystemTest, TheGameInstanceTakesTheHostsLoginAnswer) {
    // The shared instance lives beyond a single test, so it is dropped here to get one made under
    // this test's fixture.
    AccountSystem::resetSystem();
    AccountSystem* game = AccountSystem::system();
    Recorder recorder;
    game->addListener(&recorder);
    // Enters where the host's answer arrives, without the test installing a handler: getting the
    // shared instance is enough to have it receive logins.
    nubo::HostCallbacks::nativeOnLogin(0, "ignored", "ignored");
    EXPECT_EQ(recorder.codes, std::vector<int>{0});
    game->showLogin();
    // The opposite direction: asking for the login dialog reaches the host as one loginButton
    // call.
    EXPECT_EQ(host->countOf("loginButton"), 1u);
    game->removeListner(&recorder);
    // Drops the instance again, so the next test does not meet one tied to this fixture.
    AccountSystem::resetSystem();
}

}  // namespace
