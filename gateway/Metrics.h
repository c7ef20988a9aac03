// The gateway's figures for GET /metrics, in the Prometheus text format (version 0.0.4).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace nubo::gateway {

// Counters and histograms that every event loop adds to without a lock (fixed tables of atomics: the
// api names are the gateway's own, the statuses the few it sends; anything else counts as "other").
// Gauges and the counters other parts keep are read when the page is rendered.
class Metrics {
public:
    // What other parts keep, read when the page is rendered.
    struct Readings {
        double openConnections = 0;
        double hashQueueLength = 0;
        std::uint64_t failedLogins = 0;
        std::uint64_t topListRenewals = 0;
    };

    explicit Metrics(std::string version) : version_(std::move(version)) {}

    // One answered request: its api as the access log names it ("-" when none), status and time.
    void request(std::string_view api, int status, double seconds);
    // One database call: a read (answered at once) or a write (queued, committed, answered).
    void database(bool write, double seconds);

    // The whole page.
    std::string render(const Readings& readings) const;
    static constexpr const char* contentType = "text/plain; version=0.0.4; charset=utf-8";

    static constexpr std::array<std::string_view, 13> apis = {
        "SHighScore.set", "SHighScore.get", "SUser.getrandom", "SUser.synch", "SDailyReward.getCurrentTimeInSeconds",
        "SAds.get", "SQuangCao.get", "picture", "healthz", "leaderboard", "metrics", "-", "other"};
    static constexpr std::array<int, 12> statuses = {200, 400, 403, 404, 405, 429, 431, 500, 503, 0, 0, 0};
    static constexpr std::array<double, 12> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};

private:
    // Buckets of `bounds` plus +Inf, not cumulative; the sum in microseconds.
    struct Histogram {
        std::array<std::atomic<std::uint64_t>, bounds.size() + 1> buckets{};
        std::atomic<std::uint64_t> sumMicros{0};
        void add(double seconds);
        void render(std::string& out, const std::string& name, const std::string& labels) const;
    };
    static constexpr std::size_t statusSlots = 10;  // the nine known, then "other"

    static std::size_t apiIndex(std::string_view api);
    static std::size_t statusIndex(int status);

    std::string version_;
    std::array<std::array<std::atomic<std::uint64_t>, statusSlots>, apis.size()> requests_{};
    std::array<std::atomic<std::uint64_t>, apis.size()> refusals_{};  // 429 by api
    std::array<Histogram, apis.size()> latency_;
    std::array<Histogram, 2> database_;  // read, write
};

}  // namespace nubo::gateway
