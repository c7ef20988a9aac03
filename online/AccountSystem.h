// The player's name on the gateway: a random account asked for on first need and kept in the enciphered
// store ("account", "token", "first_run", "is_login", "user_token"), and the link of that account with the
// name the player logs in with, for both play modes.
//
// "user_token" is the token that proves the account to the gateway: the random account's, then the one
// the first confirmed link hands out for the named account. It goes into score writes and the link of the
// random account, and nowhere else: never a log line, never the screen. A record that holds no token the
// account can use (one of an earlier version that had logged in, whose named account never got one) gets
// a new random account on its next need, as a fresh install does.
//
// The password goes from the login answer into the two link requests and nowhere else: it is never
// stored, logged or shown, the request texts that carry it are wiped once handed to the HTTP client, and
// it is sent only to a gateway that may carry a secret (GatewayApi::mayCarrySecret). To any other gateway
// nothing is sent, the refusal is logged without the password, and the login counts as failed.
//
// Main thread only. Replies are outside input: only a JSON object whose "status" is the number 1 counts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/HttpResponse.h"
#include "engine/Ref.h"
#include "online/AccountListener.h"

class DataEncrypt;

namespace engine {
class HttpClient;
}

namespace nubo {

class AccountSystem : public engine::Ref, public AccountListener {
public:
    static constexpr const char* kAccountKey = "account";
    static constexpr const char* kTokenKey = "token";
    static constexpr const char* kFirstRunKey = "first_run";
    static constexpr const char* kIsLoginKey = "is_login";
    static constexpr const char* kUserTokenKey = "user_token";

    using StoreAccess = std::function<DataEncrypt&()>;

    // The game's instance, over the engine's HTTP client and the game's store; the first call registers
    // it for the host's login answers (HostCallbacks::setLoginHandler).
    static AccountSystem* system();
    // Tests: the next system() makes a new instance (and registers that one).
    static void resetSystem();

    // An instance over an HTTP client and a way to the store (the game's is DataEncrypt::share()).
    AccountSystem(engine::HttpClient& http, StoreAccess store);

    bool firstRun() const;
    bool isLogin() const;
    // The stored account name once an account with a token exists; before that, starts the creation of
    // one and gives nullopt.
    std::optional<std::string> getAccount();
    // The token of the account getAccount() names; nullopt while there is none. A record of an earlier
    // version that never logged in kept its random account's token only as "token", which still proves it.
    std::optional<std::string> getToken() const;
    // Asks for a random account, unless a request for one is already on its way.
    void requestCreateAccount();
    // Stores a random account and its token ("account", "token", "user_token"; "first_run" and "is_login"
    // false) and saves the store.
    void saveAccount(const std::string& account, const std::string& token);
    // Asks the host for its login dialog; the answer comes back through onLoginMessage.
    void showLogin();
    // The login answer: from code 1, links the random account with the entered name for both modes;
    // then every listener hears the code and the name (never the password).
    void onLoginMessage(int code, const char* username, const char* password) override;
    // Sends one link request, with the random account's token; false (logged, nothing sent) when the
    // gateway may not carry the password.
    bool requestSyncAccount(const std::string& username, const std::string& password,
                            const std::optional<std::string>& randomAccount, const std::string& gameId);
    // Stores the named account and the token its link handed out; saves the store.
    void saveAccountLogin(const std::string& username, const std::string& token);

    // Runs `then` once no account creation and no link is on its way (at once when none is): a score
    // push or a list read waits for the account it depends on. Callbacks run in the order given.
    void whenSettled(std::function<void()> then);
    bool isBusy() const { return inFlight_ > 0; }

    void addListener(AccountListener* listener);
    // Removing an absent listener changes nothing.
    void removeListner(AccountListener* listener);

    const std::optional<std::string>& getPendingUsername() const { return pendingUsername; }

private:
    void onResponseCreateAccount(const engine::HttpResponse& response);
    void onResponseSync(const engine::HttpResponse& response);
    void settleOne();
    DataEncrypt& store() const { return store_(); }

    engine::HttpClient& http_;
    StoreAccess store_;
    std::vector<AccountListener*> listeners;
    std::optional<std::string> pendingUsername;
    bool creating_ = false;  // a random account was asked for and its reply has not come yet
    int inFlight_ = 0;       // creation and link requests on their way
    std::vector<std::function<void()>> settledWaiters_;
};

}  // namespace nubo
