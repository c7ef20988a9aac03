// Moderation on the SQLite file, through a connection of its own beside the serving gateway.
#pragma once

#include "gateway/ModerationStore.h"

#include <memory>

struct sqlite3;

namespace nubo::gateway {

// Writes take SQLite's write lock for their one short transaction (waiting up to 5 s for the
// gateway's writer round to commit); the gateway sees the change through the file's data version.
class SqliteModeration final : public ModerationStore {
public:
    // The moderation tables; the store makes them too, so a fresh file has them from its first start.
    static const char* const schemaSql;
    // The public list of `gameId`: best first, ties by who reached the score first, no banned name.
    static const char* const listSql;

    // Opens an existing database file; nullptr with `error` set when it cannot.
    static std::unique_ptr<SqliteModeration> open(const std::string& path, std::string& error);
    ~SqliteModeration() override;

    bool list(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) override;
    bool show(const std::string& name, AccountView& out) override;
    bool removeScore(const std::string& gameId, const std::string& name, const ModerationNote& note,
                     Change& out) override;
    bool ban(const std::string& name, const ModerationNote& note, Change& out) override;
    bool unban(const std::string& name, const ModerationNote& note, Change& out) override;
    bool rename(const std::string& from, const std::string& to, const ModerationNote& note, Change& out) override;

private:
    explicit SqliteModeration(sqlite3* db) : db_(db) {}
    // Runs `body` in one write transaction with the note; `body` gives the change, or false on failure.
    template <class Body>
    bool change(const ModerationNote& note, Change& out, Body body);
    bool fail(const char* what);

    sqlite3* db_;
};

}  // namespace nubo::gateway
