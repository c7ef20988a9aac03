// The gateway's per-address limit tables when an attacker brings a fresh address every request: the
// cost of one request must not grow with the keys already held, at the bound or below it.
#include "gateway/RateLimiter.h"
#include "gateway/WindowCounter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using nubo::gateway::RateLimiter;
using nubo::gateway::WindowCounter;

namespace {

std::vector<std::string> keys(std::size_t n) {
    std::vector<std::string> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back("2001:db8:" + std::to_string(i) + "::/64");
    return out;
}

// New accounts per address: every request a new key, the table filled to `range(0)` keys first.
void BM_WindowCounterNewKeys(benchmark::State& state) {
    const auto held = static_cast<std::size_t>(state.range(0));
    WindowCounter w(20, 3600, 100000);
    auto fill = keys(held + 200000);
    double now = 0;
    for (std::size_t i = 0; i < held; ++i) w.admit(fill[i], now += 1e-4);
    std::size_t next = held;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.admit(fill[next], now += 1e-4));
        if (++next == fill.size()) next = held;
    }
    state.counters["held"] = static_cast<double>(w.size());
}
BENCHMARK(BM_WindowCounterNewKeys)->Arg(1000)->Arg(99000)->Arg(100000)->Arg(110000);

// The request rate limit under the same flood.
void BM_RateLimiterNewKeys(benchmark::State& state) {
    const auto held = static_cast<std::size_t>(state.range(0));
    RateLimiter r(100, 200, 100000);
    auto fill = keys(held + 200000);
    double now = 0;
    for (std::size_t i = 0; i < held; ++i) r.allow(fill[i], now += 1e-6);
    std::size_t next = held;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.allow(fill[next], now += 1e-6));
        if (++next == fill.size()) next = held;
    }
    state.counters["held"] = static_cast<double>(r.size());
}
BENCHMARK(BM_RateLimiterNewKeys)->Arg(1000)->Arg(100000)->Arg(110000);

}  // namespace

BENCHMARK_MAIN();
