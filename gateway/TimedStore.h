// A store that times every call of the store behind it, for the metrics' database figures.
#pragma once

#include "gateway/GatewayStore.h"
#include "gateway/Metrics.h"

namespace nubo::gateway {

// Passes every call through unchanged. A read is timed around the call; a write from the call until
// its `done` (queueing and commit included: what a request waits for).
class TimedStore final : public GatewayStore {
public:
    TimedStore(GatewayStore& inner, Metrics& metrics) : inner_(inner), metrics_(metrics) {}

    bool ping() override;
    bool findAccount(const std::string& name, std::optional<AccountRecord>& out) override;
    bool topScores(const std::string& gameId, std::size_t offset, std::size_t limit,
                   std::vector<ScoreRow>& out) override;
    bool changeMark(const std::string& gameId, std::uint64_t& out) override;
    bool markBesideOwnBests(const std::string& gameId, std::uint64_t& out) override;
    bool hasToken(const std::string& name, const std::string& tokenHash, bool& out) override;
    void createAccount(const std::string& name, const std::string& passwordHash, const std::string& tokenHash,
                       std::int64_t now, WriteDone done) override;
    void link(const LinkRequest& request, WriteDone done) override;
    void setBest(const std::string& gameId, const std::string& name, const std::string& tokenHash,
                 std::int64_t score, WriteDone done) override;
    void listVerifiedOnly(bool on) override { inner_.listVerifiedOnly(on); }
    void setVerified(const std::string& gameId, const std::string& name, std::int64_t score, WriteDone done) override;

private:
    template <class Read>
    bool timedRead(Read read);
    WriteDone timedDone(WriteDone done);

    GatewayStore& inner_;
    Metrics& metrics_;
};

}  // namespace nubo::gateway
