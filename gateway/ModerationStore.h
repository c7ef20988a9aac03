// What a moderator can read and change, on either database, beside running gateways.
#pragma once

#include "gateway/GatewayStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nubo::gateway {

struct AccountView {
    bool exists = false;
    bool named = false;  // has a password (made by a login), not a random account
    std::int64_t createdAt = 0;
    bool banned = false;
    struct Best {
        std::string gameId;
        std::int64_t score = 0;
        std::int64_t rank = 0;  // in the public list, 1 = first
    };
    std::vector<Best> bests;
};

// Who ran a change and when; written with the change in the same transaction.
struct ModerationNote {
    std::int64_t at = 0;  // Unix seconds
    std::string user;     // the Unix user
    std::string action;   // e.g. "ban Name"
};

// Each change is one transaction that also records its note in `moderation_log` and moves the change
// marks of the lists it touches (so gateways on PostgreSQL reload at once, and a gateway on the
// SQLite file within its poll of the file's data version). A banned name is in `banned_names`: its
// scores stay stored but no list shows them, its writes are refused, and nobody can make or log into
// an account of that name; unbanning brings the scores back. Every call gives false when the
// database failed, with `error` set.
class ModerationStore {
public:
    enum class Change { done, nothing, refused };  // refused: e.g. a rename to a taken name

    virtual ~ModerationStore() = default;
    virtual bool list(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) = 0;
    virtual bool show(const std::string& name, AccountView& out) = 0;
    virtual bool removeScore(const std::string& gameId, const std::string& name, const ModerationNote& note,
                             Change& out) = 0;
    virtual bool ban(const std::string& name, const ModerationNote& note, Change& out) = 0;
    virtual bool unban(const std::string& name, const ModerationNote& note, Change& out) = 0;
    virtual bool rename(const std::string& from, const std::string& to, const ModerationNote& note, Change& out) = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

}  // namespace nubo::gateway
