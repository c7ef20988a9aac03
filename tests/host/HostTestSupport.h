// Helpers for the host tests: a current host for the length of a test, an in-memory gem wallet, the
// game's own wallet put back and a record of the login answers the game was handed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/GemWallet.h"
#include "host/HostBridge.h"
#include "host/HostCallbacks.h"
#include "host/UserDataWallet.h"
#include "host/VideoAds.h"

namespace hosttest {

// Makes `host` the current one until the scope ends, then puts the earlier one back.
class ScopedHost {
public:
    explicit ScopedHost(std::shared_ptr<nubo::HostBridge> host) : previous_(nubo::HostBridge::current()) {
        nubo::HostBridge::setCurrent(std::move(host));
    }
    ~ScopedHost() { nubo::HostBridge::setCurrent(previous_); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    std::shared_ptr<nubo::HostBridge> previous_;
};

class MemoryWallet : public nubo::GemWallet {
public:
    explicit MemoryWallet(int live) : live(live) {}
    int getLive() override { return live; }
    void setLive(int v) override { live = v; }
    void save() override { ++saves; }

    int live;
    int saves = 0;
};

// The rewarded videos' wallet back to the game's own (the player record): a test that lent its own or
// none must not leave the next test in the program without the reward message.
inline void restoreGameWallet() { nubo::VideoAds::system()->setRewardWallet(std::make_shared<nubo::UserDataWallet>()); }

// One login answer as the game's login handler received it.
struct Login {
    int code;
    std::optional<std::string> username;  // nullopt: the handler got null
    std::optional<std::string> password;
    bool operator==(const Login&) const = default;
};

// Makes the game's login handler append every answer to `logins`; the caller clears the handler.
inline void recordLogins(std::vector<Login>& logins) {
    nubo::HostCallbacks::setLoginHandler([&logins](int code, const char* user, const char* pass) {
        logins.push_back({code, user ? std::optional<std::string>(user) : std::nullopt,
                          pass ? std::optional<std::string>(pass) : std::nullopt});
    });
}

}  // namespace hosttest
