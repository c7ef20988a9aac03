// The player's name on the gateway: a random account asked for on first need and kept in the enciphered
// store ("account", "token", "first_run", "is_login"), and the link of that account with the name the
// player logs in with, for both play modes.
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
    // The stored account name once an account exists; before that, starts the creation of one and gives
    // nullopt.
    std::optional<std::string> getAccount();
    void requestCreateAccount();
    void saveAccount(const std::string& account, const std::string& token);
    // Asks the host for its login dialog; the answer comes back through onLoginMessage.
    void showLogin();
    // The login answer: from code 1, links the random account with the entered name for both modes;
    // then every listener hears the code and the name (never the password).
    void onLoginMessage(int code, const char* username, const char* password) override;
    // Sends one link request; false (logged, nothing sent) when the gateway may not carry the password.
    bool requestSyncAccount(const std::string& username, const std::string& password,
                            const std::optional<std::string>& randomAccount, const std::string& gameId);
    void saveAccountLogin(const std::string& username);

    void addListener(AccountListener* listener);
    // Removing an absent listener changes nothing.
    void removeListner(AccountListener* listener);

    const std::optional<std::string>& getPendingUsername() const { return pendingUsername; }

private:
    void onResponseCreateAccount(const engine::HttpResponse& response);
    void onResponseSync(const engine::HttpResponse& response);
    DataEncrypt& store() const { return store_(); }

    engine::HttpClient& http_;
    StoreAccess store_;
    std::vector<AccountListener*> listeners;
    std::optional<std::string> pendingUsername;
};

}  // namespace nubo
