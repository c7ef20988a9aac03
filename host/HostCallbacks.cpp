// Routing the host's callbacks to the game.
#include "host/HostCallbacks.h"

#include "engine/Log.h"
#include "host/VideoAds.h"

namespace nubo {

namespace {
HostCallbacks::LoginHandler& loginSlot() {
    static HostCallbacks::LoginHandler handler;
    return handler;
}
}  // namespace

void HostCallbacks::rewardWatchVideo(bool rewarded) { VideoAds::system()->rewardWatchVideo(rewarded); }

void HostCallbacks::nativeOnLogin(int code, const char* username, const char* password) {
    // Only the code is ever logged: the name is the player's and the password is a secret.
    if (!loginSlot()) {
        engine::log("login answer with code %d dropped: no account service listens", code);
        return;
    }
    if (code < 1) {
        loginSlot()(code, nullptr, nullptr);
        return;
    }
    loginSlot()(code, username ? username : "", password ? password : "");
}

void HostCallbacks::setLoginHandler(LoginHandler handler) { loginSlot() = std::move(handler); }

void HostCallbacks::nativeShareDialogComplete(int code) { engine::logDebug("code = %d", code); }

void HostCallbacks::ignored(const char* name) {
    engine::logDebug("host callback %s ignored", name ? name : "?");
}

}  // namespace nubo
