// Request routing and the rules of each api.
#include "gateway/Gateway.h"

#include "gateway/ClientAddress.h"
#include "gateway/Credentials.h"
#include "gateway/JsonText.h"
#include "gateway/LeaderboardPage.h"
#include "gateway/NameRules.h"
#include "gateway/ReplayHeader.h"
#include "protocol/GatewayNames.h"

#include <algorithm>
#include <chrono>

namespace nubo::gateway {

namespace {

// Counted in bytes, so a letter outside ASCII uses up more than one. userSync refuses anything
// longer before a login is built, which bounds the input that is queued and hashed.
constexpr std::size_t maxPasswordBytes = 128;
// Ten digits long, the most parseDecimal reads. A larger cap with more digits needs the length
// test there raised as well, or scores up to the new cap would be refused.
constexpr std::int64_t maxScore = 1000000000;
constexpr std::size_t maxListRows = 100;
// Bounds the offset scoreGet works out: the last page with the longest list starts at (1000000 -
// 1) * 100 = 99999900, which fits even a 32-bit size_t.
constexpr std::int64_t maxPage = 1000000;
// Counts the first try too: randomUser runs attempts 1 to 5, and a name refused on the fifth ends
// in a 503.
constexpr int randomNameAttempts = 5;
constexpr std::string_view nameBanned = "name not allowed";

// Moves the whole reply into `done`, so a caller must not touch `reply` after this and must
// return, or the request would be answered twice. Lambdas that hold the reply are `mutable`
// because of this move.
void finish(GatewayReply& reply, int httpStatus, std::string body, ReplyDone& done) {
    reply.status = httpStatus;
    reply.body = std::move(body);
    done(std::move(reply));
}

// A 200 with a body the cache holds: shared with it, not copied.
void finishShared(GatewayReply& reply, TopLists::Body body, ReplyDone& done) {
    reply.status = 200;
    reply.sharedBody = std::move(body);
    done(std::move(reply));
}

// Keeps the headers, api and gameID already set on the reply, so what is filled in before a
// refusal still goes out with it: the 405 for SReplay.set carries its Allow header this way.
void refuse(GatewayReply& reply, int httpStatus, std::string_view reason, ReplyDone& done) {
    finish(reply, httpStatus, JsonText::status(0, reason), done);
}

// A decimal integer of digits only (no sign, no spaces) in 0..max.
bool parseDecimal(const std::string& s, std::int64_t max, std::int64_t& out) {
    // Ten digits reach at most 9999999999, far below the 64-bit limit, so the sum cannot overflow
    // and the range test can wait until after the loop. Leading zeros count towards the length:
    // "0000000005" is 5, with one more zero it is refused.
    if (s.empty() || s.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    // Written only on success; a refused text leaves the caller's value as it was.
    out = v;
    return true;
}

// The hash a sent token is looked up by; "" (which no account holds) when none was sent.
std::string sentTokenHash(const std::string* token) {
    return token && !token->empty() ? Credentials::tokenHash(*token) : std::string();
}

constexpr std::string_view tokenRefused = "user_token missing or not of this account";
constexpr std::int64_t secondsPerDay = 86400;

// The replay's mode that a list takes: 0 normal, 1 endless, 2 the daily challenge; -1 for no list.
int replayModeOf(const std::string& game) {
    if (game == names::gameNormal) return ReplayHeader::normalMode;
    if (game == names::gameEndless) return ReplayHeader::endlessMode;
    if (names::isDailyGame(game)) return ReplayHeader::dailyMode;
    return -1;
}

// The lists a score can be read from: the two of the design and the daily challenge's.
bool isListedGame(const std::string& game) { return names::isScoreGame(game) || names::isDailyGame(game); }

}  // namespace

// The steady clock feeds the limits because it never jumps: setting the machine's time forwards or
// back neither empties a counting window nor stretches it. Dates and the server time need the real
// time, hence the system clock.
GatewayClock GatewayClock::system() {
    return GatewayClock{
        [] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        },
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }};
}

// Thread and queue sizes are raised to at least 1 before the cast: a zero would leave a pool that
// runs nothing, and a negative int cast to size_t would become a huge number. The store is kept by
// reference, here and for the lists, so it must outlive the gateway. The account window is 3600
// steady seconds, one hour.
Gateway::Gateway(GatewayStore& store, GatewayLimits limits, GatewayClock clock)
    : store_(store),
      clock_(std::move(clock)),
      lists_(store),
      ranks_(store),
      rate_(limits.requestsPerSecond, limits.requestBurst),
      accountsByAddress_(limits.accountsPerHour, 3600),
      failuresByName_(limits.failedLoginsPerName, limits.failedLoginWindow),
      failuresByAddress_(limits.failedLoginsPerAddress, limits.failedLoginWindow),
      hashing_(static_cast<std::size_t>(std::max(limits.hashThreads, 1)),
               static_cast<std::size_t>(std::max(limits.hashQueue, 1))),
      database_(static_cast<std::size_t>(std::max(limits.databaseThreads, 1)),
                static_cast<std::size_t>(std::max(limits.databaseQueue, 1))) {}

// May be called while requests are served: a request that already took the earlier content keeps
// it alive through its own shared pointer until it is done. It must have been called once before
// ads, promotions or pictures are asked for, as those use the pointer untested.
void Gateway::setContent(std::shared_ptr<const Content> content) {
    std::lock_guard lock(contentMutex_);
    content_ = std::move(content);
}

// Hands out a copy of the pointer, so the lock is held for the copy alone and not while a reply is
// built from the content.
std::shared_ptr<const Content> Gateway::content() {
    std::lock_guard lock(contentMutex_);
    return content_;
}

// The order of the tests matters: the health check comes before the rate limit, the limit before
// the parse error, and only then is the path looked at. Every branch either answers through `done`
// or passes it on, and returns.
void Gateway::handle(std::string_view target, const std::string& client, ReplyDone done) {
    GatewayReply reply;
    ParsedRequest p = RequestParser::parse(target);
    // Answered ahead of the limit, so a monitor that polls often is not told 429 and does not take
    // a busy gateway for a dead one. The ping runs on the calling thread.
    if (p.ok && p.path == names::healthPath) {
        reply.api = "healthz";
        reply.contentType = "text/plain";
        bool up = store_.ping();
        finish(reply, up ? 200 : 503, up ? "ok\n" : "database unavailable\n", done);
        return;
    }
    // Every per-address limit counts an IPv6 client by its /64.
    const std::string key = ClientAddress::limitKey(client);
    // Tested before `p.ok` is, so malformed targets use up the client's allowance like any other
    // request.
    if (!rate_.allow(key, clock_.steadySeconds())) return refuse(reply, 429, "too many requests", done);
    if (!p.ok) return refuse(reply, 400, p.reason, done);
    if (p.path == names::apiPath) return api(p, key, std::move(reply), std::move(done));
    // The prefix lets any name through; leaderboard() itself answers 404 for one it does not have.
    if (p.path == "/" || p.path.starts_with("/leaderboard/")) return leaderboard(p.path, std::move(reply), std::move(done));
    if (p.path.starts_with(names::picturePrefix))
        return picture(p.path.substr(names::picturePrefix.size()), std::move(reply), std::move(done));
    refuse(reply, 404, "not found", done);
}

// `find` gives null for a parameter that was not sent, so each one is tested before it is read.
// `client` is already the limit key made by handle, not the raw address, and is what the
// per-address counters are keyed by.
void Gateway::api(const Params& p, const std::string& client, GatewayReply reply, ReplyDone done) {
    const std::string* api = p.find("api");
    if (!api) return refuse(reply, 400, "missing api", done);
    const std::string* game = p.find("gameID");
    if (game && isListedGame(*game)) reply.gameId = *game;
    // A new api needs an entry here and a branch below. Listed here alone it would fall through
    // every branch and get the promotions answer; given a branch alone it would be refused as
    // unknown.
    const std::string_view known[] = {names::apiScoreSet, names::apiScoreGet,   names::apiRandomUser,
                                      names::apiUserSync, names::apiServerTime, names::apiAds,
                                      names::apiPromotions, names::apiReplaySet};
    for (auto k : known)
        if (*api == k) reply.api = *api;
    // "-" is the reply's starting value, so it still standing here means that no known name
    // matched.
    if (reply.api == "-") return refuse(reply, 400, "unknown api", done);
    // Reached only through handle; a replay with its body comes in through handleReplay and does
    // not pass here.
    if (*api == names::apiReplaySet) {
        reply.headers = {{"Allow", "POST"}};
        return refuse(reply, 405, "SReplay.set takes a POST with the replay as its body", done);
    }

    if (*api == names::apiScoreSet) return scoreSet(p, std::move(reply), std::move(done));
    if (*api == names::apiScoreGet) return scoreGet(p, std::move(reply), std::move(done));
    if (*api == names::apiRandomUser) return randomUser(client, std::move(reply), std::move(done), 1);
    if (*api == names::apiUserSync) return userSync(p, client, std::move(reply), std::move(done));
    if (*api == names::apiServerTime) {
        reply.contentType = "text/plain";
        // The bare number of seconds as text, with no JSON around it.
        return finish(reply, 200, std::to_string(clock_.wallSeconds()), done);
    }
    // Held in a local for the rest of the request, so a setContent in between cannot free the
    // replies being read.
    auto c = content();
    if (*api == names::apiAds) {
        if (!p.find("app_name")) return refuse(reply, 400, "missing app_name", done);
        return finish(reply, 200, c->adsReply(), done);
    }
    // Only promotions is left at this point. The three parameters must be present, but their
    // values have no effect on the answer.
    for (const char* needed : {"game_name", "platform", "publisher"})
        if (!p.find(needed)) return refuse(reply, 400, std::string("missing ") + needed, done);
    finish(reply, 200, c->promotionsReply(), done);
}

// "/" shows both lists, normal first, and the two named paths one each. A wrong name is refused
// before `reply.api` is set, so the access log keeps "-" for it.
void Gateway::leaderboard(const std::string& path, GatewayReply reply, ReplyDone done) {
    const bool both = path == "/";
    const bool normal = path == "/leaderboard/normal";
    if (!both && !normal && path != "/leaderboard/endless") return refuse(reply, 404, "not found", done);
    reply.api = "leaderboard";
    std::vector<std::string> shown;
    if (both || normal) shown.emplace_back(names::gameNormal);
    if (!normal) shown.emplace_back(names::gameEndless);
    // Lists held in memory are answered here; the page's rows are read again off the loop otherwise.
    bool held = true;
    std::vector<std::vector<ScoreRow>> rows(shown.size());
    // Stops at the first list not held in memory. Rows already filled are then dropped, as the job
    // below reads all the lists into a vector of its own.
    for (std::size_t i = 0; i < shown.size() && held; ++i) held = lists_.tryRows(shown[i], LeaderboardPage::rowsShown, rows[i]);
    if (held) return page(shown, rows, std::move(reply), std::move(done));
    // Everything is captured by value or moved in, since `path`, `rows` and this call's locals are
    // gone by the time a database thread runs the job.
    offLoop([this, shown, reply = std::move(reply), done = std::move(done)](bool reachable) mutable {
        std::vector<std::vector<ScoreRow>> rows(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!reachable || !lists_.rows(shown[i], LeaderboardPage::rowsShown, rows[i]))
                return refuse(reply, 503, "database unavailable", done);
        page(shown, rows, std::move(reply), std::move(done));
    });
}

void Gateway::page(const std::vector<std::string>& shown, const std::vector<std::vector<ScoreRow>>& rows,
                   GatewayReply reply, ReplyDone done) {
    std::vector<LeaderboardPage::List> lists;
    // The entries point into `rows` rather than copying them, so `rows` must stay alive and
    // unchanged until render has returned; both callers keep it as a local across this call.
    for (std::size_t i = 0; i < shown.size(); ++i)
        lists.push_back({shown[i] == names::gameNormal ? "Normal" : "Endless", &rows[i]});
    reply.contentType = "text/html; charset=utf-8";
    // Short enough that a new best shows soon, long enough that a front or a browser absorbs a rush.
    reply.cacheControl = "public, max-age=10";
    reply.headers = {{"Content-Security-Policy", LeaderboardPage::contentSecurityPolicy()},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"}};
    finish(reply, 200, LeaderboardPage::render(lists), done);
}

// Checks the request in full before the store is touched, then leaves the answer to the store's
// callback. The name goes on in its normalised form only, so all spellings that normalise alike
// reach the same account.
void Gateway::scoreSet(const Params& p, GatewayReply reply, ReplyDone done) {
    const std::string* game = p.find("gameID");
    const std::string* name = p.find("username");
    const std::string* scoreText = p.find("score");
    if (!game || !name || !scoreText) return refuse(reply, 400, "missing parameter", done);
    if (!names::isScoreGame(*game)) return refuse(reply, 400, "unknown gameID", done);
    std::int64_t score = 0;
    if (!parseDecimal(*scoreText, maxScore, score)) return refuse(reply, 400, "bad score", done);
    std::string account;
    if (!NameRules::normalise(*name, account)) return refuse(reply, 400, "bad username", done);
    // A write without a token of the account (an earlier client sends none) is refused like a wrong one.
    store_.setBest(*game, account, sentTokenHash(p.find("user_token")), score,
                   [this, game = *game, account, score, reply = std::move(reply), done = std::move(done)](WriteOutcome o) mutable {
                       // Failed and refused are the only errors. A score that does not beat the
                       // stored best is no error: `unchanged` falls through to status 1 like
                       // `stored`, but raises nothing in the lists.
                       if (o == WriteOutcome::failed) return refuse(reply, 503, "database unavailable", done);
                       if (o == WriteOutcome::refused) return refuse(reply, 403, tokenRefused, done);
                       // In this process's lists before the reply leaves, so the player's next read shows it;
                       // unless the lists rank verified bests, which a best sent this way is not.
                       if (o == WriteOutcome::stored && !verifiedLists_) lists_.raise(game, account, score);
                       finish(reply, 200, JsonText::status(1), done);
                   });
}

// Tries three sources, cheapest first: the rendered top list in memory, the long list in memory,
// then a database thread. The first two answer before this returns, the last one later and from
// another thread.
void Gateway::scoreGet(const Params& p, GatewayReply reply, ReplyDone done) {
    const std::string* game = p.find("gameID");
    const std::string* limitText = p.find("limit");
    const std::string* pageText = p.find("page");
    if (!game || !limitText || !pageText) return refuse(reply, 400, "missing parameter", done);
    if (!isListedGame(*game)) return refuse(reply, 400, "unknown gameID", done);
    std::int64_t limit = 0, page = 0;
    if (!parseDecimal(*limitText, maxListRows, limit) || limit < 1) return refuse(reply, 400, "bad limit", done);
    if (!parseDecimal(*pageText, maxPage, page) || page < 1) return refuse(reply, 400, "bad page", done);
    // Pages count from 1, so page 3 with a limit of 20 skips (3 - 1) * 20 = 40 rows and shows the
    // next 20. The tests above keep both factors from going negative, which the cast would turn
    // into a huge offset.
    auto offset = static_cast<std::size_t>((page - 1) * limit);
    auto rows = static_cast<std::size_t>(limit);
    // Rows held in memory under the current mark cost no query: answered here, on the loop. Any other
    // read goes to the database threads, so a slow database holds up no event loop.
    TopLists::Body cached;
    if (lists_.tryRender(*game, offset, rows, cached)) return finishShared(reply, std::move(cached), done);
    std::string body;
    if (ranks_.tryPage(*game, offset, rows, body)) return finish(reply, 200, std::move(body), done);
    offLoop([this, game = *game, offset, rows, reply = std::move(reply), done = std::move(done)](bool reachable) mutable {
        TopLists::Body cached;
        // A job told `reachable` is false must not read the store, as it then runs on the event
        // loop itself. Such a refusal counts as a failed read and shares its 503.
        TopLists::Read read = reachable ? lists_.render(game, offset, rows, cached) : TopLists::Read::failed;
        if (read == TopLists::Read::failed) return refuse(reply, 503, "database unavailable", done);
        if (read == TopLists::Read::answered) return finishShared(reply, std::move(cached), done);
        // Past the first rows of a long list: a slice of the list held whole, read again here when
        // its mark moved (or by the database thread already reading it).
        ranks_.page(game, offset, rows,
                    [reply = std::move(reply), done = std::move(done)](bool ok, std::string page) mutable {
                        if (!ok) return refuse(reply, 503, "database unavailable", done);
                        finish(reply, 200, std::move(page), done);
                    });
    });
}

// Judged from the target alone, so it can be asked before a byte of the body arrives. A target
// that does not parse, or has another path, gives false.
bool Gateway::takesBody(std::string_view target) {
    const ParsedRequest p = RequestParser::parse(target);
    const std::string* api = p.ok && p.path == names::apiPath ? p.find("api") : nullptr;
    return api && *api == names::apiReplaySet;
}

// The store's reading and `verifiedLists_` have to change together: with the flag unset, scoreSet
// would raise unverified bests into lists that the store fills with verified ones.
void Gateway::checkReplays(VerifierLimits limits, ReplayLog log) {
    replayLog_ = std::move(log);
    store_.listVerifiedOnly(true);
    verifiedLists_ = true;
    std::lock_guard lock(verifierMutex_);
    verifier_ = std::make_shared<ReplayVerifier>(std::move(limits));
}

// `last` is declared outside the locked block so that the verifier is destroyed after the mutex is
// released; waiting for the queued checks under the lock would block every replaySet and
// submitReplay meanwhile. From the swap on, those two find no verifier and answer 503.
void Gateway::finishReplays() {
    std::shared_ptr<ReplayVerifier> last;
    {
        std::lock_guard lock(verifierMutex_);
        last.swap(verifier_);
    }
    // Its destructor runs the checks still queued, then joins (unless a token check still holds it,
    // which then does so when it lets go).
}

// The counterpart of handle for a POST. It draws on the same rate allowance under the same key, so
// a client gains nothing by mixing the two kinds of request.
void Gateway::handleReplay(std::string_view target, const std::string& client, std::string body, ReplyDone done) {
    GatewayReply reply;
    reply.api = std::string(names::apiReplaySet);
    ParsedRequest p = RequestParser::parse(target);
    if (!rate_.allow(ClientAddress::limitKey(client), clock_.steadySeconds()))
        return refuse(reply, 429, "too many requests", done);
    if (!p.ok) return refuse(reply, 400, p.reason, done);
    const std::string* api = p.path == names::apiPath ? p.find("api") : nullptr;
    if (!api || *api != names::apiReplaySet) return refuse(reply, 405, "only GET", done);
    if (const std::string* game = p.find("gameID"); game && isListedGame(*game)) reply.gameId = *game;
    replaySet(p, std::move(body), std::move(reply), std::move(done));
}

void Gateway::replaySet(const Params& p, std::string replay, GatewayReply reply, ReplyDone done) {
    {
        // An early way out before the request is examined. The lock is not kept, so the verifier
        // may be gone by the time the token has been looked up; submitReplay therefore takes its
        // own pointer and tests it again.
        std::lock_guard lock(verifierMutex_);
        if (!verifier_) return refuse(reply, 503, "replays are not checked here", done);
    }
    const std::string* game = p.find("gameID");
    const std::string* name = p.find("username");
    const std::string* scoreText = p.find("score");
    if (!game || !name || !scoreText) return refuse(reply, 400, "missing parameter", done);
    // Takes the daily challenge's lists too, where scoreSet asks for isScoreGame.
    if (replayModeOf(*game) < 0) return refuse(reply, 400, "unknown gameID", done);
    std::int64_t score = 0;
    if (!parseDecimal(*scoreText, maxScore, score)) return refuse(reply, 400, "bad score", done);
    std::string account;
    if (!NameRules::normalise(*name, account)) return refuse(reply, 400, "bad username", done);
    // The header costs only a read of bytes in memory, so a replay that contradicts its own
    // request is turned away before it takes a database thread or a place in the verifier's queue.
    if (auto why = replayMismatch(*game, score, replay); !why.empty()) return refuse(reply, 400, why, done);
    // Shared so that the job, the token check and submitReplay work on one object: the replay's
    // bytes are not copied as the job is passed about, and reply and `done` stay usable for
    // whichever step ends the request.
    auto check = std::make_shared<ReplayCheck>(ReplayCheck{*game, account, sentTokenHash(p.find("user_token")),
                                                           std::move(replay), score, std::move(reply), std::move(done)});
    // The token is looked up off the event loop, like a login's account.
    offLoop([this, check](bool reachable) {
        bool owned = false;
        if (!reachable || !store_.hasToken(check->name, check->tokenHash, owned))
            return refuse(check->reply, 503, "database unavailable", check->done);
        if (!owned) return refuse(check->reply, 403, tokenRefused, check->done);
        submitReplay(check);
    });
}

// Compares what the client claims in two places, and proves nothing about the run; that is left to
// the verifier. The views returned point at string literals, so they stay valid after `header` and
// `why` are gone.
std::string_view Gateway::replayMismatch(const std::string& game, std::int64_t score, const std::string& replay) {
    ReplayHeader header;
    std::string why;
    if (!ReplayHeader::read(replay, header, why)) return "not a replay";
    if (header.mode != replayModeOf(game)) return "the replay is of another mode than gameID";
    if (auto day = names::dailyGameDay(game)) {
        if (header.day != *day) return "the replay is of another day than gameID";
        const std::int64_t wall = clock_.wallSeconds();
        // Rounds the day down, where C++ division rounds towards zero. Second 172799 gives day 1
        // and 172800 day 2; second -1 divides to 0 with a negative remainder, so 1 is taken off
        // and it falls on day -1.
        const std::int64_t today = wall / secondsPerDay - (wall % secondsPerDay < 0 ? 1 : 0);
        // Days change at midnight UTC, so yesterday is accepted as well: a run played just before
        // midnight can still be sent after it.
        if (*day != today && *day != today - 1) return "the daily challenge takes today's or yesterday's runs only";
    }
    if (header.finalScore != score) return "score is not the replay's final score";
    return {};
}

// Copies the pointer under the lock and submits outside it. The copy keeps the verifier alive
// through the submit even when finishReplays lets go of it at the same moment.
void Gateway::submitReplay(const std::shared_ptr<ReplayCheck>& check) {
    std::shared_ptr<ReplayVerifier> verifier;
    {
        std::lock_guard lock(verifierMutex_);
        verifier = verifier_;
    }
    const std::string game = check->game, name = check->name;
    const std::int64_t score = check->score;
    // Carries its own copies of game, name and score and nothing of `check`, because the verdict
    // comes after the request has been answered and its reply moved away.
    auto settle = [this, game, name, score](const Verdict& v) { settleReplay(game, name, score, v); };
    if (!verifier || !verifier->submit(std::move(check->replay), std::move(settle)))
        return refuse(check->reply, 503, "too many replays waiting to be checked, try again later", check->done);
    // "pending" tells the client that the replay was queued, not that it was accepted. The verdict
    // reaches only the log and the store.
    finish(check->reply, 200, "{\"status\":1,\"pending\":1}", check->done);
}

void Gateway::settleReplay(const std::string& game, const std::string& name, std::int64_t score, const Verdict& v) {
    const std::string what = game + " " + name + " " + std::to_string(score);
    // A verified run must also have made the score that was sent. With 5000 sent and a replayed
    // run of 4200, nothing is stored and the log line ends in "the run made 4200".
    if (v.outcome != Verdict::Outcome::verified || v.score != score) {
        const std::string why = v.outcome == Verdict::Outcome::verified
                                    ? "the run made " + std::to_string(v.score)
                                    : v.reason.empty() ? std::string("no verdict") : v.reason;
        if (replayLog_) replayLog_("replay refused", what + ": " + why);
        return;
    }
    const bool daily = names::isDailyGame(game);
    // `what` and `daily` are captured by value since the store may answer after this method has
    // returned. For a daily list `unchanged` means that a run was already counted, for the others
    // that the best was no lower, hence the two texts.
    store_.setVerified(game, name, score, [this, what, daily](WriteOutcome o) {
        if (!replayLog_) return;
        if (o == WriteOutcome::stored) return replayLog_("replay verified", what);
        if (o == WriteOutcome::unchanged)
            return replayLog_("replay verified", what + (daily ? " (not counted: the day's run was already counted)"
                                                                : " (not above the verified best)"));
        replayLog_("replay refused", what + (o == WriteOutcome::refused ? ": no such account, or a banned name"
                                                                       : ": database unavailable"));
    });
}

// The job sits behind a shared pointer so that it can still be called here when the queue turns
// the wrapper away; exactly one of the two calls happens. On false it runs on the caller's thread
// before this returns, so that path must not wait for anything.
void Gateway::offLoop(std::function<void(bool reachable)> job) {
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(job));
    // With every database thread busy and the queue full (a database that stopped answering) the job
    // is told at once, and answers 503 without waiting.
    if (!database_.tryPost([shared] { (*shared)(true); })) (*shared)(false);
}

// Calls itself with a new name and token while the store refuses the name. Only the first attempt
// takes a place in the address's allowance, so a clash of names does not cost the client more than
// one account.
void Gateway::randomUser(const std::string& client, GatewayReply reply, ReplyDone done, int attempt) {
    double now = clock_.steadySeconds();
    if (attempt == 1) {
        if (!accountsByAddress_.admit(client, now)) return refuse(reply, 429, "too many new accounts", done);
    }
    std::string name = Credentials::randomName();
    std::string token = Credentials::newToken();
    // The account is made with an empty password hash, and the store is given the token's hash
    // only. The token itself leaves in this one reply.
    store_.createAccount(
        name, "", Credentials::tokenHash(token), clock_.wallSeconds(),
        [this, client, name, token, attempt, reply = std::move(reply), done = std::move(done)](WriteOutcome o) mutable {
            // A refusal on attempt 4 starts attempt 5; one on attempt 5 goes on to the 503. A
            // failed write is not retried at all.
            if (o == WriteOutcome::refused && attempt < randomNameAttempts)
                return randomUser(client, std::move(reply), std::move(done), attempt + 1);
            if (o != WriteOutcome::stored) {
                accountsByAddress_.forgetOne(client);  // no account was made: the allowance stays
                return refuse(reply, 503, "no account made", done);
            }
            std::string body = "{\"status\":1,\"user_name\":";
            JsonText::appendQuoted(body, name);
            body += ",\"user_token\":";
            JsonText::appendQuoted(body, token);
            body += "}";
            // Has to follow appendQuoted, which reads the token into the body.
            Credentials::wipe(token);
            finish(reply, 200, std::move(body), done);
        });
}

// Validates the request and copies what the login needs into a Login that outlives it; the work
// then moves to a database thread, and from there to a hashing thread.
void Gateway::userSync(const Params& p, const std::string& client, GatewayReply reply, ReplyDone done) {
    const std::string* random = p.find("user_random");
    const std::string* name = p.find("username");
    const std::string* password = p.find("password");
    const std::string* game = p.find("gameID");
    if (!random || !name || !password || !game) return refuse(reply, 400, "missing parameter", done);
    if (!names::isScoreGame(*game)) return refuse(reply, 400, "unknown gameID", done);
    std::string account, from;
    if (!NameRules::normalise(*name, account)) return refuse(reply, 400, "bad username", done);
    // An empty `user_random` is allowed and means there is no random account to link: `from` then
    // stays empty. The parameter itself must still be sent.
    if (!random->empty() && !NameRules::normalise(*random, from)) return refuse(reply, 400, "bad user_random", done);
    if (password->empty() || password->size() > maxPasswordBytes) return refuse(reply, 400, "bad password", done);

    auto login = std::make_shared<Login>(Login{*game, from, sentTokenHash(p.find("user_token")), account, *password,
                                               client, std::move(reply), std::move(done)});
    // The account is looked up off the event loop: a database that hangs holds up no other request.
    if (database_.tryPost([this, login] { loginWithAccount(login); })) return;
    refuseLogin(*login, 503, "busy, try again");
}

// Runs on a database thread, so the look-up may wait. A name that exists needs its password
// checked; one that does not is made with the password sent.
void Gateway::loginWithAccount(const std::shared_ptr<Login>& login) {
    std::optional<AccountRecord> found;
    if (!store_.findAccount(login->name, found)) return refuseLogin(*login, 503, "database unavailable");
    // A banned name takes no login, new or old: refused before any hashing.
    if (found && found->banned) {
        Credentials::wipe(login->password);
        return finish(login->reply, 200, JsonText::status(0, nameBanned), login->done);
    }
    if (found) return checkTakenName(login, found->passwordHash);
    makeFreeName(login);
}

// Wipes before it answers, so a login refused at any stage does not keep its password for as long
// as the Login lives.
void Gateway::refuseLogin(Login& login, int httpStatus, std::string_view reason) {
    Credentials::wipe(login.password);
    refuse(login.reply, httpStatus, reason, login.done);
}

bool Gateway::countGuess(const Login& login) {
    // Counted as failed before it is checked, in the same step as the limit test, so a burst of guesses
    // sent at once stops at the limit like one sent in a row; a right password takes its count back.
    double now = clock_.steadySeconds();
    if (!failuresByName_.admit(login.name, now)) return false;
    if (failuresByAddress_.admit(login.client, now)) return true;
    // The name's count was taken one line earlier. Without giving it back, an address already at
    // its limit could go on filling the counts of names whose passwords it never gets checked.
    failuresByName_.forgetOne(login.name);
    return false;
}

// Takes the guess's count first and the place in the hashing queue second. When the queue is full
// no password was checked, so the count is given back before the 503.
void Gateway::checkTakenName(const std::shared_ptr<Login>& login, const std::string& hash) {
    // Limited before any hashing: a refused guess costs the server nothing.
    if (!countGuess(*login)) return refuseLogin(*login, 429, "too many failed logins");
    if (hashing_.tryPost([this, login, hash] { checkPassword(*login, hash); })) return;
    uncount(*login);
    refuseLogin(*login, 503, "busy, try again");
}

void Gateway::makeFreeName(const std::shared_ptr<Login>& login) {
    double now = clock_.steadySeconds();
    // Only looks at the failure counts and adds nothing, as making an account checks no password.
    // Should the name turn out to be taken, loginToTakenName does the counting.
    if (failuresByName_.blocked(login->name, now) || failuresByAddress_.blocked(login->client, now))
        return refuseLogin(*login, 429, "too many failed logins");
    if (!accountsByAddress_.admit(login->client, now)) return refuseLogin(*login, 429, "too many new accounts");
    if (hashing_.tryPost([this, login] { makeAccount(*login); })) return;
    accountsByAddress_.forgetOne(login->client);  // no account was made: the allowance stays
    refuseLogin(*login, 503, "busy, try again");
}

void Gateway::uncount(const Login& login) {
    failuresByName_.forgetOne(login.name);
    failuresByAddress_.forgetOne(login.client);
}

// The guess must already be counted by countGuess. A wrong password simply leaves that count
// standing and gets a 200 with status 0; a right one takes it back and goes on to link.
void Gateway::checkPassword(Login& login, const std::string& hash) {
    bool right = Credentials::verifyPassword(hash, login.password);
    Credentials::wipe(login.password);
    if (!right) {
        // Relaxed is enough: the figure is only read for the metrics, and no other data depends on
        // its order.
        failedLogins_.fetch_add(1, std::memory_order_relaxed);
        return finish(login.reply, 200, JsonText::status(0), login.done);
    }
    uncount(login);
    link(login);
}

// Expects the address's new-account place to be taken already, and gives it back on each path that
// makes no account. The password is not wiped after hashing, because a name taken meanwhile sends
// the login on to a password check.
void Gateway::makeAccount(Login& login) {
    std::string hash = Credentials::hashPassword(login.password);
    // An empty hash means hashing failed. It must not reach the store, where an empty hash is what
    // accounts without a password are made with.
    if (hash.empty()) {
        accountsByAddress_.forgetOne(login.client);
        return refuseLogin(login, 503, "cannot hash");
    }
    // The store's callback needs a Login it can own, and this method has only a reference. After
    // the move `login` is an empty shell, so everything below uses `self`.
    auto self = std::make_shared<Login>(std::move(login));
    store_.createAccount(self->name, hash, "", clock_.wallSeconds(), [this, self](WriteOutcome o) {
        if (o != WriteOutcome::stored) accountsByAddress_.forgetOne(self->client);
        // Comes before the wipe, as this path still needs the password.
        if (o == WriteOutcome::refused) return loginToTakenName(self);
        Credentials::wipe(self->password);
        if (o == WriteOutcome::stored) return link(*self);
        refuse(self->reply, 503, "database unavailable", self->done);
    });
}

// Goes back to the hashing pool instead of checking in place, since it is called from the store's
// write callback, and a slow hash there would hold up whoever runs it.
void Gateway::loginToTakenName(const std::shared_ptr<Login>& login) {
    // The name was made between the look-up and the write, most often by the same player's login for
    // the other list sent at the same moment: the password decides, as for any taken name.
    if (!countGuess(*login)) return refuseLogin(*login, 429, "too many failed logins");
    bool posted = hashing_.tryPost([this, login] {
        std::optional<AccountRecord> account;
        bool read = store_.findAccount(login->name, account);
        if (read && account && !account->banned) return checkPassword(*login, account->passwordHash);
        // Reached only when no password was checked: the read failed, the name is banned, or no
        // account has it. checkPassword settles the count itself on the path above.
        uncount(*login);
        if (!read) return refuseLogin(*login, 503, "database unavailable");
        Credentials::wipe(login->password);
        // Banned meanwhile, or not this name but one that looks the same to a reader was taken first.
        finish(login->reply, 200, JsonText::status(0, account ? nameBanned : "a name that looks the same is taken"),
               login->done);
    });
    if (posted) return;
    uncount(*login);
    refuseLogin(*login, 503, "busy, try again");
}

// The last step of every successful login, for an old account or a new one. Each login gets a
// fresh token, of which the store sees only the hash; `fromTokenHash` is what shows that the
// random account belongs to the sender.
void Gateway::link(Login& login) {
    std::string token = Credentials::newToken();
    LinkRequest request{login.game, login.from, login.fromTokenHash, login.name, Credentials::tokenHash(token),
                        clock_.wallSeconds()};
    // Reply and `done` are moved out of the login, so it cannot answer anything after this call.
    // The token goes out only once the link is written; on the two error paths it is wiped unsent.
    store_.link(request, [token = std::move(token), reply = std::move(login.reply),
                          done = std::move(login.done)](WriteOutcome o) mutable {
        if (o == WriteOutcome::failed) {
            Credentials::wipe(token);
            return refuse(reply, 503, "database unavailable", done);
        }
        if (o == WriteOutcome::refused) {
            Credentials::wipe(token);
            // The random account's token was missing or wrong, or the name was banned meanwhile.
            return refuse(reply, 403, "link refused: no token of user_random, or a banned name", done);
        }
        std::string body = "{\"status\":1,\"user_token\":";
        JsonText::appendQuoted(body, token);
        body += "}";
        Credentials::wipe(token);
        finish(reply, 200, std::move(body), done);
    });
}

// Splits at the first slash: "hd/a.png" is folder "hd" and name "a.png", while "hd/x/a.png" leaves
// the name "x/a.png", which plainName turns down. A missing slash, a wrong folder and an unknown
// name all end in the same 404.
void Gateway::picture(const std::string& rest, GatewayReply reply, ReplyDone done) {
    reply.api = "picture";
    std::size_t slash = rest.find('/');
    // `pic` points into this content, so `c` has to live until the bytes have been handed to the
    // reply, even if setContent replaces the content meanwhile.
    auto c = content();
    const Picture* pic = nullptr;
    if (slash != std::string::npos) {
        std::string folder = rest.substr(0, slash);
        std::string name = rest.substr(slash + 1);
        // The name was decoded once; a "/" or ".." in it (escaped or not) is no plain name.
        if ((folder == "hd" || folder == "sd") && Content::plainName(name)) pic = c->picture(folder, name);
    }
    if (!pic) return refuse(reply, 404, "not found", done);
    reply.contentType = pic->contentType;
    finish(reply, 200, pic->bytes, done);
}

}  // namespace nubo::gateway
