// What the host calls back into the game. Each bridge (JNI, desktop) turns its own form of a callback into
// one of these, on the main thread; they run their steps directly.
#pragma once

#include <functional>

namespace nubo {

class HostCallbacks {
public:
    // The host's login dialog answers with a code (1 or more: the player entered a name and a password)
    // and the two texts. The texts live only for the call: the handler copies what it needs.
    using LoginHandler = std::function<void(int code, const char* username, const char* password)>;

    // A rewarded video ended: watched to the end or not.
    static void rewardWatchVideo(bool rewarded);

    // The login dialog's answer, handed to the login handler. Below code 1 the texts are not read and the
    // handler gets null for both; from code 1 a missing text reaches it as "". The password is passed on
    // and nothing else: never logged, shown or kept.
    static void nativeOnLogin(int code, const char* username, const char* password);
    // The account service registers here; nullptr removes it (answers are then dropped with a log line).
    static void setLoginHandler(LoginHandler handler);

    // The social share dialog closed; only logged ("code = %d").
    static void nativeShareDialogComplete(int code);

    // Host callbacks the game has no use for (ad events, social login and score results); `name` goes to
    // the debug log only.
    static void ignored(const char* name);
};

}  // namespace nubo
