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
