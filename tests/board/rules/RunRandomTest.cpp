// The run's stream gives what lrand48 gives after srand48, and nothing else moves it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/RunRandom.h"

namespace {

TEST(RunRandomTest, FollowsLrand48AfterSrand48ForAnySeed) {
    for (int64_t seed : {int64_t{0}, int64_t{1}, int64_t{1'700'000'000}, int64_t{-5}, int64_t{0x1234567890}}) {
        nubo::RunRandom run(seed);
        srand48(static_cast<long>(seed));
        for (int i = 0; i < 100; ++i) ASSERT_EQ(run.next(), lrand48()) << "seed " << seed << ", draw " << i;
    }
}

TEST(RunRandomTest, TheProcessGeneratorLeavesTheRunsStreamAlone) {
    nubo::RunRandom a(42);
    nubo::RunRandom b(42);
    for (int i = 0; i < 10; ++i) {
        srand48(i);  // a save seeding the process generator between two draws
        (void)lrand48();
        ASSERT_EQ(a.next(), b.next());
    }
    EXPECT_EQ(a.state(), b.state());
    a.reseed(42);
    nubo::RunRandom c(42);
    EXPECT_EQ(a.state(), c.state());
}

}  // namespace
