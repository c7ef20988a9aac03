// The scale backend: PostgreSQL through libpq, shared by any number of gateway processes.
#pragma once

#include "gateway/GatewayStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct pg_conn;

namespace nubo::gateway {

// A fixed pool of connections; each call borrows one for its statements and hands it back. The
// schema is created or migrated at open under an advisory lock, so processes starting together agree.
// Each write is its own transaction, committed (and so durable, with the server's default
// synchronous_commit) before `done` runs on the calling thread. List marks live in a table that every
// process reads, so a cached list anywhere is renewed after a new best from any process.
class PostgresStore final : public GatewayStore {
public:
    static std::unique_ptr<PostgresStore> open(const std::string& url, std::size_t poolSize, std::string& error);
    ~PostgresStore() override;

    bool ping() override;
    bool findAccount(const std::string& name, std::optional<AccountRecord>& out) override;
    bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                   std::vector<ScoreRow>& out) override;
    bool changeMark(const std::string& gameId, std::uint64_t& out) override;
    bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) override;
    void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                       std::int64_t now, WriteDone done) override;
    void link(const LinkRequest& request, WriteDone done) override;
    void setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash, std::int64_t score,
                 WriteDone done) override;

private:
    struct Closer {
        void operator()(pg_conn* c) const;
    };
    using Connection = std::unique_ptr<pg_conn, Closer>;
    class Lease;

    PostgresStore() = default;
    bool migrate(pg_conn* c, std::string& error);
    Connection take();
    void give(Connection c);

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<Connection> idle_;
};

}  // namespace nubo::gateway
