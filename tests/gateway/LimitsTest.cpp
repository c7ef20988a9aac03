// The per-address rate limit and the windowed counters, on a clock the test steps.
#include "gateway/RateLimiter.h"
#include "gateway/WindowCounter.h"

#include <gtest/gtest.h>

using nubo::gateway::RateLimiter;
using nubo::gateway::WindowCounter;

TEST(RateLimiterTest, BurstThenSteadyRatePerKey) {
    RateLimiter limit(2, 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(limit.allow("a", 100.0)) << i;
    EXPECT_FALSE(limit.allow("a", 100.0));
    EXPECT_TRUE(limit.allow("b", 100.0));  // another address has its own bucket
    EXPECT_TRUE(limit.allow("a", 100.5));  // half a second at 2 a second: one more
    EXPECT_FALSE(limit.allow("a", 100.5));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(limit.allow("a", 200.0)) << i;  // refilled, never past the burst
    EXPECT_FALSE(limit.allow("a", 200.0));
}

TEST(RateLimiterTest, ZeroRateAllowsAll) {
    RateLimiter off(0, 1);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.allow("a", 0));
}

TEST(WindowCounterTest, BlocksAtTheLimitUntilTheWindowRunsOut) {
    WindowCounter w(3, 60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.blocked("n", 10 + i));
        w.record("n", 10 + i);
    }
    EXPECT_TRUE(w.blocked("n", 20));
    EXPECT_FALSE(w.admit("n", 20)) << "a blocked key is not counted again";
    EXPECT_TRUE(w.admit("other", 20));
    EXPECT_FALSE(w.blocked("other", 20));
    EXPECT_TRUE(w.blocked("n", 69.9));
    EXPECT_FALSE(w.blocked("n", 70));  // 60 s after the first event
    w.record("n", 71);
    EXPECT_FALSE(w.blocked("n", 71));
    w.record("n", 72);
    w.record("n", 73);
    EXPECT_TRUE(w.blocked("n", 73));
    w.clear("n");
    EXPECT_FALSE(w.blocked("n", 73));
}

TEST(WindowCounterTest, HoldsAtMostItsBoundAndKeepsCountingNewKeys) {
    // Many distinct keys inside one window: the table stays at its bound, the oldest window leaves
    // first, and a key seen just now still counts.
    WindowCounter w(2, 3600, 1000);
    for (int i = 0; i < 110000; ++i) w.record("k" + std::to_string(i), 10 + i * 0.001);
    EXPECT_EQ(w.size(), 1000u);
    EXPECT_FALSE(w.blocked("k0", 200)) << "pushed out as the oldest";
    w.record("k109999", 200);
    EXPECT_TRUE(w.blocked("k109999", 200));
    EXPECT_FALSE(w.admit("k109999", 200));
    // Windows that ran out leave by themselves, with no key past the bound.
    EXPECT_FALSE(w.blocked("fresh", 10000));
    EXPECT_EQ(w.size(), 0u);
}

TEST(WindowCounterTest, ForgetAndClearTakeCountsBack) {
    WindowCounter w(2, 60);
    w.record("n", 1);
    w.record("n", 2);
    EXPECT_TRUE(w.blocked("n", 3));
    w.forgetOne("n");
    EXPECT_FALSE(w.blocked("n", 3));
    EXPECT_TRUE(w.admit("n", 3));
    EXPECT_TRUE(w.blocked("n", 3));
    w.clear("n");
    EXPECT_FALSE(w.blocked("n", 3));
    w.forgetOne("gone");  // nothing held: nothing happens
    EXPECT_EQ(w.size(), 0u);
}

TEST(RateLimiterTest, HoldsAtMostItsBoundAndForgetsFullBuckets) {
    RateLimiter limit(10, 20, 500);
    for (int i = 0; i < 20000; ++i) limit.allow("a" + std::to_string(i), 1.0);
    EXPECT_EQ(limit.size(), 500u);
    // A key in use stays limited while others come and go.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(limit.allow("hot", 1.0));
    for (int i = 0; i < 600; ++i) limit.allow("b" + std::to_string(i), 1.0);
    EXPECT_LE(limit.size(), 500u);
    // Two seconds refill any bucket: the ones unused that long are dropped, not scanned.
    EXPECT_TRUE(limit.allow("c", 3.5));
    EXPECT_EQ(limit.size(), 1u);
}
