// The storage every request handler sees: accounts and best scores, behind one interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nubo::gateway {

struct ScoreRow {
    std::string name;
    std::int64_t score = 0;
};

struct AccountRecord {
    std::string name;
    std::string passwordHash;  // empty for a random account, which cannot be logged into
    bool banned = false;       // a moderator banned the name (there may be no account of it)
};

// One login's link: the named account `to` (already made, or its password verified) is handed a new
// token, and the score of `gameId` held by the random account `from` moves to it, keeping the better
// of the two. A random account's score moves only with a token of that account.
struct LinkRequest {
    std::string gameId;
    std::string from;           // the random account; "" for none
    std::string fromTokenHash;  // the hash of the token sent for `from`; "" when none was sent
    std::string to;
    std::string newTokenHash;   // the token this link issues to `to`
    std::int64_t now = 0;
};

// Tokens an account keeps at once, one per device it logged in on; a new one drops the oldest.
inline constexpr std::size_t maxTokensPerAccount = 10;

// How a write ended. `stored`: committed and changed something; `unchanged`: committed, nothing to
// change (a score not above the best); `refused`: the rules said no (name taken, unknown account);
// `failed`: the database did not take it.
enum class WriteOutcome { stored, unchanged, refused, failed };
using WriteDone = std::function<void(WriteOutcome)>;

// Promises of every backend: a write's `done` runs exactly once, after the write is durable (or known
// to have failed), on a thread of the backend's choosing; every value reaches the database as a bound
// parameter. Reads may run on any number of threads at once.
class GatewayStore {
public:
    virtual ~GatewayStore() = default;

    // True when the database answers a trivial query and writes can succeed (the last ones did, or
    // nothing says they cannot): what /healthz reports.
    virtual bool ping() = 0;
    // Fills `out` (nullopt when there is no such account and the name is not banned); false when the
    // database failed. A banned name's writes are refused and it is in no list.
    virtual bool findAccount(const std::string& name, std::optional<AccountRecord>& out) = 0;
    // Rows `offset`.. of a list, best first, ties by who reached the score first; false on failure.
    // With `listVerifiedOnly` each row's verified best is ranked and a row without one is left out.
    virtual bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                           std::vector<ScoreRow>& out) = 0;
    // Changes whenever a list may have changed order or content (any process); read before a list.
    virtual bool changeMark(const std::string& gameId, std::uint64_t& out) = 0;
    // The same, except that a stored `setBest` of this process need not move it: for a reader that
    // raises its own bests in its copy of the list before their replies leave (TopLists::raise).
    // By default the change mark.
    virtual bool markBesideOwnBests(const std::string& gameId, std::uint64_t& out) { return changeMark(gameId, out); }

    // Sets `out` to whether `tokenHash` is one of the tokens `name` holds; false when the database failed.
    virtual bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) = 0;

    // A new account (its name already normalised, NameRules); `passwordHash` empty for a random one,
    // `tokenHash` "" when it starts without a token. Refused when the name is taken or a taken name has
    // the same confusable skeleton, or the name is banned.
    virtual void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                               std::int64_t now, WriteDone done) = 0;
    // The link of a login, in one transaction: stored once the token is issued (whether or not a score
    // moved); refused, with nothing stored, when `from` is a random account holding a score of `gameId`
    // and `fromTokenHash` is not one of its tokens, or when `to` is banned.
    virtual void link(const LinkRequest& request, WriteDone done) = 0;
    // Raises the best of (gameId, name) to `score`; never lowers it. Refused, with nothing stored, unless
    // `tokenHash` is a token of `name` and the name is not banned.
    virtual void setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                         std::int64_t score, WriteDone done) = 0;

    // Whether the lists rank only the verified bests (a gateway that checks replays) rather than every
    // best sent; set once before serving. Both bests are kept either way.
    virtual void listVerifiedOnly(bool on) = 0;
    // The score of a run whose replay played as recorded: raises the verified best of (gameId, name),
    // and the best with it when higher; never lowers either. A daily list keeps the first verified run
    // of each account: a later one changes nothing (`unchanged`). Refused when `name` has no account or
    // is banned. The token was checked when the replay came in.
    virtual void setVerified(const std::string& gameId, const std::string& name, std::int64_t score,
                             WriteDone done) = 0;
};

}  // namespace nubo::gateway
