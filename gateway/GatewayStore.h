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
};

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
    // Fills `out` (nullopt when there is no such account); false when the database failed.
    virtual bool findAccount(const std::string& name, std::optional<AccountRecord>& out) = 0;
    // Rows `offset`.. of a list, best first, ties by who reached the score first; false on failure.
    virtual bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                           std::vector<ScoreRow>& out) = 0;
    // Changes whenever a list may have changed order or content (any process); read before a list.
    virtual bool changeMark(const std::string& gameId, std::uint64_t& out) = 0;

    // A new account; `passwordHash` empty for a random one. Refused when the name is taken.
    virtual void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                               std::int64_t now, WriteDone done) = 0;
    // Moves the score of `gameId` from random account `from` to `to`, keeping the better one.
    // Unchanged when `from` is no random account or has no score there.
    virtual void linkScores(const std::string& gameId, const std::string& from, const std::string& to,
                            WriteDone done) = 0;
    // Raises the best of (gameId, name) to `score`; never lowers it. Refused for an unknown account.
    virtual void setBest(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) = 0;
};

}  // namespace nubo::gateway
