// The request handler: routes a target to the high score, account, clock, ads and picture answers.
#pragma once

#include "gateway/Content.h"
#include "gateway/GatewayStore.h"
#include "gateway/ListRanks.h"
#include "gateway/RateLimiter.h"
#include "gateway/ReplayVerifier.h"
#include "gateway/RequestParser.h"
#include "gateway/TopLists.h"
#include "gateway/WindowCounter.h"
#include "gateway/WorkerPool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nubo::gateway {

struct GatewayReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // A body held by a cache (a rendered top list), sent as it is, unshared with nothing copied; when
    // set it is the body and `body` is not used.
    std::shared_ptr<const std::string> sharedBody;
    std::string cacheControl = "no-store";
    std::vector<std::pair<std::string, std::string>> headers;  // further response headers
    // What the access log may show: the api and gameID only when they are known names, else "-".
    std::string api = "-";
    std::string gameId = "-";

    std::string_view bodyText() const { return sharedBody ? std::string_view(*sharedBody) : std::string_view(body); }
};
using ReplyDone = std::function<void(GatewayReply)>;

struct GatewayLimits {
    double requestsPerSecond = 100;  // per client address; 0 turns the limit off
    double requestBurst = 200;
    int accountsPerHour = 20;         // new accounts (random or named) per client address
    int failedLoginsPerName = 10;     // in `failedLoginWindow`, then refused without hashing
    int failedLoginsPerAddress = 30;
    double failedLoginWindow = 900;
    // Password hashing and checking run on their own threads, never on an event loop: each takes
    // about a tenth of a second and 64 MiB. Logins past the queue are answered 503 at once.
    int hashThreads = 2;
    int hashQueue = 64;
    // Store reads that may wait for the database (a login's account, a list to reload) run on these
    // threads, so requests that need no database are never held up behind them.
    int databaseThreads = 4;
    int databaseQueue = 256;
};

// The clocks the handler reads: wall seconds for the server time and account dates, steady seconds
// for the limits. Tests hand in their own.
struct GatewayClock {
    std::function<std::int64_t()> wallSeconds;
    std::function<double()> steadySeconds;
    static GatewayClock system();
};

// One line for operators about a checked replay: `event` is "replay verified" or "replay refused",
// `detail` the list, the name, the score and (refused) the verdict's reason.
using ReplayLog = std::function<void(const std::string& event, const std::string& detail)>;

// Answers one request at a time from any thread. `done` runs exactly once, possibly on another
// thread (a write's reply leaves only after its commit, a login's after its password was hashed on the
// hashing threads). Destroying the handler first finishes the hashing already queued.
class Gateway {
public:
    Gateway(GatewayStore& store, GatewayLimits limits, GatewayClock clock);

    void setContent(std::shared_ptr<const Content> content);
    void handle(std::string_view target, const std::string& client, ReplyDone done);
    // Whether a POST to `target` carries a body this handler reads: the replay request's. Others are
    // refused before any body is read.
    static bool takesBody(std::string_view target);
    // The replay request, its body read whole (at most the verifier's cap).
    void handleReplay(std::string_view target, const std::string& client, std::string body, ReplyDone done);

    // From now on replays are checked by `limits.binary` and the lists rank verified bests only; until
    // then (or without a binary) SReplay.set is answered 503 and the lists rank every best sent.
    // Before serving.
    void checkReplays(VerifierLimits limits, ReplayLog log);
    // Lets the checks already queued run and their scores be written, then stops checking. Before the
    // store goes.
    void finishReplays();

    // Figures for the metrics page.
    std::uint64_t failedLogins() const { return failedLogins_.load(std::memory_order_relaxed); }
    std::size_t hashQueueLength() { return hashing_.queued(); }
    std::uint64_t topListRenewals() const { return lists_.renewals() + ranks_.reads(); }

private:
    using Params = ParsedRequest;
    void api(const Params& p, const std::string& client, GatewayReply reply, ReplyDone done);
    // The leaderboard page of the `shown` lists' rows.
    void page(const std::vector<std::string>& shown, const std::vector<std::vector<ScoreRow>>& rows, GatewayReply reply,
              ReplyDone done);
    void scoreSet(const Params& p, GatewayReply reply, ReplyDone done);
    void scoreGet(const Params& p, GatewayReply reply, ReplyDone done);
    // A replay whose request and header passed: what the token check hands to the verifier.
    struct ReplayCheck {
        std::string game, name, tokenHash, replay;
        std::int64_t score = 0;
        GatewayReply reply;
        ReplyDone done;
    };
    void replaySet(const Params& p, std::string replay, GatewayReply reply, ReplyDone done);
    // The header's mode, level, day and final score against the request; "" when they agree.
    std::string_view replayMismatch(const std::string& game, std::int64_t score, const std::string& replay);
    void submitReplay(const std::shared_ptr<ReplayCheck>& check);
    void settleReplay(const std::string& game, const std::string& name, std::int64_t score, const Verdict& verdict);
    void randomUser(const std::string& client, GatewayReply reply, ReplyDone done, int attempt);
    void userSync(const Params& p, const std::string& client, GatewayReply reply, ReplyDone done);
    // The rest of a login, on a hashing thread: a taken name's password checked, a free name made.
    struct Login {
        std::string game, from, fromTokenHash, name, password, client;
        GatewayReply reply;
        ReplyDone done;
    };
    // The rest of a login once off the event loop: the account looked up, then the password work posted.
    void loginWithAccount(const std::shared_ptr<Login>& login);
    void refuseLogin(Login& login, int httpStatus, std::string_view reason);
    // Counts a password about to be checked against both failed-login limits in one step each; false,
    // counting nothing, when either is reached.
    bool countGuess(const Login& login);
    void checkTakenName(const std::shared_ptr<Login>& login, const std::string& hash);
    void makeFreeName(const std::shared_ptr<Login>& login);
    void checkPassword(Login& login, const std::string& hash);
    void makeAccount(Login& login);
    void loginToTakenName(const std::shared_ptr<Login>& login);
    void link(Login& login);
    // Takes back a login's place in the failed-login counts, for a password that was never checked.
    void uncount(const Login& login);
    void picture(const std::string& rest, GatewayReply reply, ReplyDone done);
    void leaderboard(const std::string& path, GatewayReply reply, ReplyDone done);
    // Runs `job(true)` on a database thread, or `job(false)` at once when their queue is full.
    void offLoop(std::function<void(bool reachable)> job);
    std::shared_ptr<const Content> content();

    GatewayStore& store_;
    GatewayClock clock_;
    TopLists lists_;
    ListRanks ranks_;  // the long lists whole, for pages past `lists_`
    std::atomic<std::uint64_t> failedLogins_{0};
    RateLimiter rate_;
    WindowCounter accountsByAddress_;
    WindowCounter failuresByName_;
    WindowCounter failuresByAddress_;
    std::mutex contentMutex_;
    std::shared_ptr<const Content> content_;
    WorkerPool hashing_;   // its threads end before the members they use
    WorkerPool database_;  // reads that may wait for the database, off the event loops; after
                           // `hashing_`, as its jobs hand logins on to it
    ReplayLog replayLog_;
    std::atomic<bool> verifiedLists_{false};
    std::mutex verifierMutex_;
    // Last: its workers write verdicts through the store and the log, so they end first.
    std::shared_ptr<ReplayVerifier> verifier_;
};

}  // namespace nubo::gateway
