// Moderation on a PostgreSQL database shared with running gateways.
#pragma once

#include "gateway/ModerationStore.h"

#include <memory>

struct pg_conn;

namespace nubo::gateway {

// One connection of its own; each change is a transaction that also moves the change marks of the
// lists it touches, so every gateway reloads them on its next poll of the marks.
class PostgresModeration final : public ModerationStore {
public:
    // The moderation tables and list_marks; the store makes them too when it creates or checks the schema.
    static const char* const schemaSql;
    // Raises a list's change mark ($1: the list) in a row of the connection's own (its server process's
    // pid): changes on different connections touch different rows, so no row is changed by every
    // push of every process. A list's mark is the sum of its rows.
    static const char* const bumpMarkSql;
    // The public list of `gameId`: best first, ties by who reached the score first, no banned name.
    static const char* const listSql;

    static std::unique_ptr<PostgresModeration> open(const std::string& url, int timeoutSeconds, std::string& error);
    ~PostgresModeration() override;

    bool list(const std::string& gameId, std::size_t limit, std::vector<ScoreRow>& out) override;
    bool show(const std::string& name, AccountView& out) override;
    bool removeScore(const std::string& gameId, const std::string& name, const ModerationNote& note,
                     Change& out) override;
    bool ban(const std::string& name, const ModerationNote& note, Change& out) override;
    bool unban(const std::string& name, const ModerationNote& note, Change& out) override;
    bool rename(const std::string& from, const std::string& to, const ModerationNote& note, Change& out) override;

private:
    PostgresModeration(pg_conn* c, int timeoutSeconds) : conn_(c), timeout_(timeoutSeconds) {}
    // One statement; its rows in `rows` (text), or the rows-changed count for a command. False on failure.
    bool run(const char* sql, const std::vector<std::string>& params, std::vector<std::vector<std::string>>* rows,
             long* changedRows = nullptr);
    template <class Body>
    bool change(const ModerationNote& note, const std::vector<std::string>& lists, Change& out, Body body);

    pg_conn* conn_;
    int timeout_;
};

}  // namespace nubo::gateway
