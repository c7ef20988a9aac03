// Runs each gateway test against both stores: a SQLite file in a temp dir and a fresh PostgreSQL
// database in the throwaway cluster that ctest starts (skipped, saying why, when there is none).
#pragma once

#include "GatewayProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gatewaytest {

enum class Backend { sqlite, postgresql };

// An account as a client holds it: its name and the token that proves it ("" for none).
struct Account {
    std::string name;
    std::string token;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);
// The throwaway cluster's URL of its "postgres" database, or "" when the cluster is not running.
std::string clusterUrl();

// Runs one statement on the PostgreSQL database at `url`; false on any failure.
bool pgExec(const std::string& url, const std::string& sql);
// The first value of the first row `sql` gives on the database at `url`; "" on any failure or none.
std::string pgValue(const std::string& url, const std::string& sql);
Json::Value parseJson(const std::string& text);
std::string readFile(const std::string& path);
// SQLite's "PRAGMA integrity_check" of a file: "ok" when it is sound.
std::string sqliteIntegrity(const std::string& path);

class GatewayFixture : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The --db value of this test's database.
    const std::string& db() const { return db_; }
    // Starts a gateway on this test's database, without rate limits unless `extra` sets them.
    std::unique_ptr<GatewayProcess> start(const std::vector<std::string>& extra = {});
    std::string logFile() const { return dir_.file("gateway.log"); }
    // Runs SQL (several statements allowed) on this test's database beside any gateway serving it, as
    // an operator's tool would; false on any failure.
    bool execute(const std::string& sql) const;

    // Helpers that speak the game's request forms. Each gives the reply's "status", or minus the HTTP
    // status when that was not 200.
    static Account newAccount(const GatewayProcess& g);
    // A score write carrying the account's token (none when it is "").
    static int push(const GatewayProcess& g, const std::string& game, const Account& account, long long score);
    static std::vector<std::pair<std::string, long long>> list(const GatewayProcess& g, const std::string& game,
                                                               int limit = 100, int page = 1);
    // A link of `random` (its token sent when it has one) to `name`; on success `linked`, when given,
    // gets the named account with the token the reply handed out.
    static int sync(const GatewayProcess& g, const Account& random, const std::string& name,
                    const std::string& password, const std::string& game, Account* linked = nullptr);
    // Polls the real server (every 20 ms) until `wanted` holds; false when it did not within a second.
    static bool withinASecond(const std::function<bool()>& wanted);
    static std::string synchTarget(const Account& random, const std::string& name, const std::string& password,
                                   const std::string& game);

    // One thread per name pushing 1, 2, 3, ... to `game` until stopped or refused, each keeping the
    // best it saw acknowledged. The destructor stops and joins them.
    class PushLoad {
    public:
        PushLoad(const GatewayProcess& g, std::string game, const std::vector<Account>& accounts);
        ~PushLoad();
        PushLoad(const PushLoad&) = delete;
        PushLoad& operator=(const PushLoad&) = delete;
        // Waits until `n` pushes were acknowledged or every pusher ended; gives the count.
        int waitForAcks(int n) const;
        std::map<std::string, long long> answered() const;
        void stop();

    private:
        mutable std::mutex mutex_;
        std::map<std::string, long long> answered_;
        std::atomic<int> acks_{0};
        std::atomic<int> running_{0};
        std::atomic<bool> stopping_{false};
        std::vector<std::thread> threads_;
    };

    testsupport::TempDir dir_;

private:
    std::string db_;
    std::string pgDatabase_;
};

}  // namespace gatewaytest
