// The runs whose scores the gateway is to check by replaying them: each one's replay waits in an outbox
// in the data folder ("replays/outbox/", one file per list and level, "<gameID>.<level>.<score>.nrp")
// and is posted ("SReplay.set", the file as the body) under the account's name and token once the
// account exists.
//
// What becomes of a waiting replay after a send:
//   - taken (a 2xx reply whose "status" is 1): removed;
//   - refused for good (400: it does not match its list; 413: too large): removed, logged;
//   - no reply, or the gateway busy or failing (5xx): kept, and the outbox is tried again after a wait
//     that doubles from kFirstRetrySeconds to kLongestRetrySeconds (back to the first after a send that
//     was answered);
//   - anything else (403: the token is not the account's; an older gateway that does not know the
//     request): kept for the next start, not tried again before it.
// So a replay that could not be sent is sent at the next start (sendWaiting). Offline play loses
// nothing and waits on nothing. The token is in the request's query only: never a log line.
//
// Main thread only. The retry waits on the director's scheduler (frames, not the wall clock). The
// outbox holds at most kMaxWaiting files of at most kMaxBytes (the gateway's cap); the sender reads,
// replaces and removes only files of its own names there.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/HttpResponse.h"
#include "engine/Ref.h"
#include "online/AccountSystem.h"

namespace engine {
class HttpClient;
}

namespace nubo {

class ReplaySender : public engine::Ref {
public:
    static constexpr size_t kMaxBytes = 1u << 20;
    static constexpr size_t kMaxWaiting = 64;
    static constexpr float kFirstRetrySeconds = 5.0f;
    static constexpr float kLongestRetrySeconds = 600.0f;
    static constexpr const char* kFolder = "replays/outbox";
    static constexpr const char* kContentType = "application/octet-stream";

    // The game's instance, over the engine's HTTP client, the game's account and the writable path.
    static ReplaySender* system();
    // Tests: the next system() makes a new instance.
    static void resetSystem();

    // A sender whose outbox is kFolder under dataFolder (empty: the engine's writable path at each use).
    ReplaySender(engine::HttpClient& http, engine::RefPtr<AccountSystem> account, std::string dataFolder);

    // Puts a run's replay (its file bytes) in the outbox for the list gameId (a known score list or a
    // daily list), replacing one waiting for the same list and level, and sends it unless a wait is on.
    // False (logged, nothing kept) for an unknown list, a negative level or score, a file over
    // kMaxBytes, a full outbox, or a file that cannot be written.
    bool queue(const std::string& gameId, int level, int score, const std::string& replayBytes);
    // Sends, one after another, every waiting replay not held for the next start (the game calls it at
    // start). Nothing happens while a send, the account or a retry's wait is on its way.
    void sendWaiting();

    // The outbox's files (names only), in the order they are sent.
    std::vector<std::string> waiting() const;
    std::string folder() const;
    // The wait of the retry scheduled now, in seconds; 0 when none is.
    float retryWait() const { return retryWaiting() ? scheduledWait_ : 0.0f; }

    // What a waiting file's name holds; nullopt for a name the sender does not make.
    struct Entry {
        std::string gameId;
        int level = 0;
        int score = 0;
    };
    static std::optional<Entry> parseName(const std::string& name);
    static std::string fileName(const Entry& entry);

private:
    enum class Outcome { Taken, Refused, Retry, Hold };
    static Outcome outcomeOf(const engine::HttpResponse& response);

    void sendNext();
    void send(const std::string& name, const Entry& entry);
    void onReply(const std::string& name, const engine::HttpResponse& response);
    void scheduleRetry();
    bool retryWaiting() const;
    std::string pathOf(const std::string& name) const;

    engine::HttpClient& http_;
    engine::RefPtr<AccountSystem> account_;  // held: the account outlives a reset of its accessor
    std::string dataFolder_;
    bool sending_ = false;           // a post, or the account it waits for, is on its way
    float retryDelay_ = kFirstRetrySeconds;  // the wait of the next retry to be scheduled
    float scheduledWait_ = 0.0f;
    std::set<std::string> held_;     // kept for the next start
    std::set<std::string> tried_;    // answered in this round of sendWaiting
};

}  // namespace nubo
