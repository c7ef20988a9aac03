// The gateway account: creation, storage and the login link.
#include "online/AccountSystem.h"

#include <algorithm>

#include <json/value.h>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/HostCallbacks.h"
#include "host/HostCalls.h"
#include "online/GatewayApi.h"
#include "online/GatewayReply.h"
#include "store/DataEncrypt.h"

namespace nubo {

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
engine::RefPtr<AccountSystem>& gameInstance() {
    static engine::RefPtr<AccountSystem> instance;
    return instance;
}

// A name the store can keep: no control characters (the record is an XML document).
bool isStorable(const std::string& text) {
    // Without the cast, the bytes of a UTF-8 letter (0xC3 0xA9) would be negative where char is
    // signed and count as control characters.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Blanks only (or nothing): the store reads such a value back as absent, and the gateway refuses it.
bool trimsToNothing(const std::string& text) {
    // all_of is true for an empty range, which is how "" counts as blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A reply member as the account keeps it: a string (absent: ""), cut to the byte limit.
std::optional<std::string> accountText(const Json::Value& reply, const char* key) {
    // A control character refuses the whole value, while a value that is merely too long is
    // shortened and kept.
    std::optional<std::string> text = GatewayReply::text(reply, key, "", GatewayReply::kMaxTextBytes);
    if (!text || !isStorable(*text)) return std::nullopt;
    if (text->size() > GatewayReply::kMaxNameBytes) text->resize(GatewayReply::kMaxNameBytes);
    return text;
}

}  // namespace

AccountSystem* AccountSystem::system() {
    auto& instance = gameInstance();
    if (!instance) {
        instance = engine::makeRef<AccountSystem>(engine::HttpClient::getInstance(), [] () -> DataEncrypt& {
            return DataEncrypt::share();
        });
        // The handler asks for system() when the answer comes instead of holding the instance, so
        // it never points at one that resetSystem() let go.
        HostCallbacks::setLoginHandler([](int code, const char* username, const char* password) {
            AccountSystem::system()->onLoginMessage(code, username, password);
        });
    }
    return instance.get();
}

void AccountSystem::resetSystem() {
    gameInstance().reset();
    // Left in place, the handler would make a new instance on the next login answer. Requests
    // still on their way hold their own reference to the old instance.
    HostCallbacks::setLoginHandler(nullptr);
}

// The client is kept by reference and must outlive the account. The store is asked for anew on
// each use through the function.
AccountSystem::AccountSystem(engine::HttpClient& http, StoreAccess store) : http_(http), store_(std::move(store)) {}

// A store without this key counts as a first run, so a fresh install starts with no account.
bool AccountSystem::firstRun() const { return store().getBoolForKey(kFirstRunKey, true); }

bool AccountSystem::isLogin() const { return store().getBoolForKey(kIsLoginKey, false); }

// Not a plain getter: without a usable token it starts a request. Repeated calls are harmless,
// since creating_ lets one creation through at a time; a caller that got nullopt can try again
// from whenSettled().
std::optional<std::string> AccountSystem::getAccount() {
    if (firstRun() || !getToken()) {
        requestCreateAccount();
        return std::nullopt;
    }
    const char* account = store().getCStringForKey(kAccountKey);
    if (!account) return std::nullopt;
    return std::string(account);
}

std::optional<std::string> AccountSystem::getToken() const {
    if (firstRun()) return std::nullopt;
    const char* token = store().getCStringForKey(kUserTokenKey);
    if (token && *token) return std::string(token);
    // After a login "token" still holds the random account's token, because saveAccountLogin()
    // leaves it alone. It would not prove the named account, so the fallback below is only for a
    // record that is not logged in.
    if (isLogin()) return std::nullopt;
    const char* randomToken = store().getCStringForKey(kTokenKey);
    if (randomToken && *randomToken) return std::string(randomToken);
    return std::nullopt;
}

void AccountSystem::requestCreateAccount() {
    if (creating_) return;  // one account however many ask for it at once
    // Both marks are set before the request goes out, so the reply finds them in place however
    // soon it comes. The reference captured below keeps the account alive until then.
    creating_ = true;
    ++inFlight_;
    engine::RefPtr<AccountSystem> self(this);
    http_.get(GatewayApi::url(GatewayApi::userGetRandom()), std::string(gateway::names::apiRandomUser),
              [self](const engine::HttpResponse& response) {
                  // Cleared before the reply is handled, so a failed creation can be asked for
                  // again. settleOne() comes last: the waiters must find the new account already
                  // stored.
                  self->creating_ = false;
                  self->onResponseCreateAccount(response);
                  self->settleOne();
              });
}

void AccountSystem::whenSettled(std::function<void()> then) {
    if (inFlight_ == 0) {
        then();
        return;
    }
    settledWaiters_.push_back(std::move(then));
}

// Each request that was counted in must end here exactly once, failed ones too, or the waiters
// would never run. The two links of a login take the count from 2 to 1, which returns, then to 0,
// which runs them.
void AccountSystem::settleOne() {
    if (--inFlight_ > 0) return;
    std::vector<std::function<void()>> waiters;
    // Emptied first, because a waiter may call whenSettled() again and must not change the vector
    // being walked.
    waiters.swap(settledWaiters_);
    for (auto& then : waiters) then();
}

void AccountSystem::onResponseCreateAccount(const engine::HttpResponse& response) {
    // A login may have been confirmed while the creation was on its way; its account must not be
    // overwritten by a random one. A record without a usable token still takes the reply.
    if ((!firstRun() && getToken()) || !response.succeed) return;
    Json::Value reply;
    if (!GatewayReply::parse(response.body, reply) || !GatewayReply::isSuccess(reply)) {
        engine::log("account creation refused or not understood");
        return;
    }
    std::optional<std::string> name = accountText(reply, "user_name");
    std::optional<std::string> token = accountText(reply, "user_token");
    // Both values are checked before anything is written, so a bad reply leaves the old record
    // whole.
    if (!name || !token || trimsToNothing(*name) || trimsToNothing(*token)) {
        engine::log("account creation reply is not of the account's form");
        return;
    }
    saveAccount(*name, *token);
}

void AccountSystem::saveAccount(const std::string& account, const std::string& token) {
    DataEncrypt& s = store();
    s.setStringForKey(kAccountKey, account);
    s.setStringForKey(kTokenKey, token);
    // Same token under both keys: a later login replaces "user_token" only.
    s.setStringForKey(kUserTokenKey, token);
    s.setBoolForKey(kFirstRunKey, false);
    s.setBoolForKey(kIsLoginKey, false);
    if (!s.save()) engine::log("account not saved");
}

void AccountSystem::showLogin() { HostBridge::current()->callVoid(HostCalls::loginButton()); }

// A refused name does not end the call: the code drops to 0 and the listeners still hear the
// answer, with null for the name. Code 1 with a name of two blanks reaches them as 0.
void AccountSystem::onLoginMessage(int code, const char* username, const char* password) {
    const std::string name = code >= 1 && username ? username : "";
    if (code >= 1 && (trimsToNothing(name) || name.size() > GatewayReply::kMaxNameBytes || !isStorable(name))) {
        engine::log("login name refused: empty or blank, too long or with control characters");
        code = 0;
    }
    if (code >= 1) {
        std::string secret = password ? password : "";
        // With no account yet this starts a creation and gives nullopt; the links then go out with
        // an empty random name and no token.
        std::optional<std::string> randomAccount = getAccount();
        // True means both requests were handed to the HTTP client, not that the gateway agreed;
        // that shows in onResponseSync(). A refused first request skips the second.
        const bool sent = requestSyncAccount(name, secret, randomAccount, GatewayApi::gameId(kNormalMode)) &&
                          requestSyncAccount(name, secret, randomAccount, GatewayApi::gameId(kEndlessMode));
        GatewayApi::wipe(secret);
        if (!sent) code = 0;  // the login could not go out: the player sees it as failed
    }
    // A listener may remove itself or another while being called. The copy keeps the loop valid,
    // and the search skips one that has gone and may no longer exist. One added meanwhile waits
    // for the next answer.
    const std::vector<AccountListener*> snapshot = listeners;
    for (AccountListener* listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) continue;
        listener->onLoginMessage(code, code >= 1 ? name.c_str() : nullptr, nullptr);
    }
}

bool AccountSystem::requestSyncAccount(const std::string& username, const std::string& password,
                                       const std::optional<std::string>& randomAccount, const std::string& gameId) {
    // Read once, so the base that is checked is the very one the password goes to.
    const std::string base = GameSettings::GATEWAY_BASE();
    if (!GatewayApi::mayCarrySecret(base)) {
        engine::log("login not sent: %s is neither https nor on this machine", engine::urlForLog(base).c_str());
        return false;
    }
    // Set after the check, so a refused login does not touch it. Both modes' requests carry the
    // same name.
    pendingUsername = username;
    engine::RefPtr<AccountSystem> self(this);
    // The random account's token goes only with that account: without one its score stays where it is.
    std::string token = randomAccount && !isLogin() ? getToken().value_or("") : "";
    std::string url = base + GatewayApi::userSynch(randomAccount.value_or(""), username, password, gameId, token);
    GatewayApi::wipe(token);
    ++inFlight_;
    http_.get(url, gameId, [self](const engine::HttpResponse& response) {
        self->onResponseSync(response);
        self->settleOne();
    });
    GatewayApi::wipe(url);
    return true;
}

void AccountSystem::onResponseSync(const engine::HttpResponse& response) {
    // The first confirmed link sets "is_login", so the other mode's reply stops here. If the first
    // one fails, the name stays pending and the second can still complete the login.
    if (isLogin() || !response.succeed) return;
    Json::Value reply;
    if (!GatewayReply::parse(response.body, reply) || !GatewayReply::isSuccess(reply)) {
        engine::log("account link refused or not understood");
        return;
    }
    std::optional<std::string> token = accountText(reply, "user_token");
    // An absent token arrives as "", so this covers a missing member as well as an empty one.
    if (!token || token->empty()) {
        engine::log("account link reply carries no token");
        return;
    }
    if (!pendingUsername) return;
    saveAccountLogin(*pendingUsername, *token);
    GatewayApi::wipe(*token);
    pendingUsername.reset();
}

void AccountSystem::saveAccountLogin(const std::string& username, const std::string& token) {
    DataEncrypt& s = store();
    s.setStringForKey(kAccountKey, username);
    s.setStringForKey(kUserTokenKey, token);
    s.setBoolForKey(kFirstRunKey, false);
    s.setBoolForKey(kIsLoginKey, true);
    if (!s.save()) engine::log("account not saved");
}

// Listeners are not owned: each must be removed before it is destroyed. One added twice is called
// twice, and each removal takes off one entry.
void AccountSystem::addListener(AccountListener* listener) { listeners.push_back(listener); }

void AccountSystem::removeListner(AccountListener* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

}  // namespace nubo
