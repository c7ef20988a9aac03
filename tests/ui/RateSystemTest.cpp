/*
 * Checks a play counter kept in a store file and the reminder that is worked out from it. The
 * first test drives a RateSystem on a store of its own, then opens a second store on the same file
 * to stand for a restart. The second test goes through the shared system object and reads the
 * recorded host call and the saved flag.
 */
#include <gtest/gtest.h>

#include "engine/UserDefault.h"
#include "shell/ui/RateSystem.h"
#include "support/TempDir.h"

using nubo::RateSystem;

TEST(RateSystemTest, DueOnEveryTenthCountUntilRatedAndTheCountSurvivesARestart) {
    testsupport::TempDir dir;
    const std::string file = dir.file("UserDefault.plist");
    std::vector<int> dueAt;
    {
        engine::UserDefault store(file);
        RateSystem rate(store);
        EXPECT_FALSE(rate.isRated());
        EXPECT_EQ(rate.getNumberPlay(), 0);
        for (int start = 1; start <= 31; ++start) {
            // Asked before the count goes up, so start 11 sees a count of 10, while start 1 sees
            // 0, which must not be due.
            if (rate.isSuggestDue()) dueAt.push_back(start);
            rate.increaseCount();
        }
    }
    // The 11th, 21st and 31st starts are the ones that ask.
    EXPECT_EQ(dueAt, (std::vector<int>{11, 21, 31}));

    engine::UserDefault reopened(file);
    RateSystem rate(reopened);
    EXPECT_EQ(rate.getNumberPlay(), 31);
    reopened.setBoolForKey(RateSystem::kRatedKey, true);
    // 31 + 9 = 40 would be due again, so only the rated flag can hold the reminder back.
    for (int i = 0; i < 9; ++i) rate.increaseCount();
    EXPECT_EQ(rate.getNumberPlay(), 40);
    EXPECT_FALSE(rate.isSuggestDue());
}

#include "host/RecordingHost.h"
#include "support/ShellFixture.h"

class RateSystemStoreTest : public testsupport::ShellFixture {};

TEST_F(RateSystemStoreTest, RatingIsKeptAndOpensTheRatingPage) {
    RateSystem::system()->showStoreRate();
    EXPECT_EQ(host->countOf("rateButton"), 1u);
    engine::UserDefault reopened(writable(engine::UserDefault::kFileName));
    EXPECT_TRUE(reopened.getBoolForKey(RateSystem::kRatedKey));
}
