// The daily challenge: one deal a day for everyone, its first attempt counted, the world map's
// progress untouched, and its replays marked with their day.
#include <gtest/gtest.h>

#include "PlayTestEnv.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "play/DailyChallenge.h"
#include "play/PlayNormal.h"
#include "play/ReplayStore.h"
#include "online/ReplaySender.h"
#include "store/UserData.h"

namespace {

using nubo::DailyChallenge;
using nubo::PlayNormal;

TEST(DailyChallengeDayTest, DaysChangeAtMidnightUtcAndEachDealsItsOwnLevelAndSeed) {
    EXPECT_EQ(DailyChallenge::dayOf(0), 0);
    EXPECT_EQ(DailyChallenge::dayOf(86399), 0);
    EXPECT_EQ(DailyChallenge::dayOf(86400), 1);
    // Days are rounded down, not towards zero: plain integer division would put -1 in day 0. For
    // the next value, 1700000000 / 86400 is about 19675.9, which gives day 19675.
    EXPECT_EQ(DailyChallenge::dayOf(-1), -1);
    EXPECT_EQ(DailyChallenge::dayOf(1'700'000'000), 19675);
    int differentSeeds = 0;
    for (int64_t day = 19000; day < 19100; ++day) {
        EXPECT_GE(DailyChallenge::levelFor(day), 1);
        EXPECT_LE(DailyChallenge::levelFor(day), DailyChallenge::kLevels);
        EXPECT_GE(DailyChallenge::seedFor(day), 0);
        EXPECT_EQ(DailyChallenge::seedFor(day), DailyChallenge::seedFor(day));
        // Adds 1 when a day's seed differs from the following day's. The total of 100 proves this
        // for each neighbouring pair, not that all the seeds are distinct.
        differentSeeds += DailyChallenge::seedFor(day) != DailyChallenge::seedFor(day + 1);
    }
    EXPECT_EQ(differentSeeds, 100);
}

class DailyChallengeTest : public playtest::PlayTestEnv {
protected:
    PlayNormal* startDaily(int64_t day) { return startScene(PlayNormal::dailyScene(day)); }
    // Writes the tiles in board order as kind@x,y, so two deals compare equal only if the same
    // kinds lie in the same cells and in the same order.
    static std::string deal(const PlayNormal& scene) {
        std::string s;
        for (const auto& tile : scene.getBoard()->getTiles())
            s += std::to_string(tile->getKind()) + "@" + std::to_string(tile->getCellX()) + "," + std::to_string(tile->getCellY()) + " ";
        return s;
    }
};

TEST_F(DailyChallengeTest, EveryoneGetsTheDaysDealWhateverTheClockSaysAndOnlyTheFirstGoCounts) {
    const int64_t day = DailyChallenge::today();
    engine::UserDefault& store = engine::UserDefault::getInstance();
    PlayNormal* first = startDaily(day);
    EXPECT_TRUE(first->isDaily());
    EXPECT_TRUE(first->isCountedDaily());
    EXPECT_EQ(first->getMapId(), DailyChallenge::levelFor(day));
    EXPECT_EQ(first->getSeed(), DailyChallenge::seedFor(day));
    // The day is marked as counted when the scene starts, not when it is won, so an attempt that
    // is given up still uses it.
    EXPECT_EQ(store.getIntegerForKey(DailyChallenge::kCountedDayKey), static_cast<int>(day));
    // Kept as text so that the comparisons below need not go back to the first scene after another
    // has started.
    const std::string dealt = deal(*first);

    engine::TimeSource::setFixed(kNow + 3600);  // later the same day, another player's clock
    PlayNormal* second = startDaily(day);
    EXPECT_EQ(deal(*second), dealt);
    EXPECT_FALSE(second->isCountedDaily()) << "a day counts one attempt";
    // The mark belongs to one day, so the next day's first attempt counts again even though
    // today's is used up.
    PlayNormal* tomorrow = startDaily(day + 1);
    EXPECT_TRUE(tomorrow->isCountedDaily());
    EXPECT_NE(deal(*tomorrow), dealt);
}

TEST_F(DailyChallengeTest, AWonDailyKeepsItsScoreAndReplayButMovesNoLevel) {
    const int64_t day = DailyChallenge::today();
    PlayNormal* scene = startDaily(day);
    // The board is cleared only once play has begun, and the replay is awaited afterwards, since
    // it is not there until the win has been handled.
    ASSERT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kPlaying; }, 600));
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return scene->getRecordedReplay().has_value(); }, 60 * 30));
    EXPECT_EQ(UserData::getLevel(nubo::kNormalMode), 1) << "the world map's progress is its own";
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(DailyChallenge::kCountedScoreKey), scene->getScore());
    const nubo::Replay& replay = *scene->getRecordedReplay();
    EXPECT_EQ(replay.mode, nubo::Replay::kDailyMode);
    EXPECT_EQ(replay.day, day);
    EXPECT_TRUE(DailyChallenge::isDealOfItsDay(replay));
    nubo::Replay yesterday = replay;
    // Changing only the day leaves the level and seed of the real one, which no longer match what
    // the altered day deals.
    yesterday.day -= 1;
    EXPECT_FALSE(DailyChallenge::isDealOfItsDay(yesterday));
    EXPECT_EQ(nubo::ReplayStore::inWritablePath().best(nubo::Replay::kDailyMode, static_cast<int>(day))->finalScore,
              scene->getScore());
    // The counted attempt goes to the day's list; a later one of the same day does not.
    const std::vector<std::string> waiting{"NuboDaily-" + std::to_string(day) + "." + std::to_string(replay.level) +
                                           "." + std::to_string(scene->getScore()) + ".nrp"};
    // The waiting file is named from the day, the level and the score. Day 19675, level 3 and 560
    // points would give "NuboDaily-19675.3.560.nrp".
    EXPECT_EQ(nubo::ReplaySender::system()->waiting(), waiting);
    PlayNormal* again = startDaily(day);
    ASSERT_TRUE(stepUntil([&] { return again->getStatusPlay() == nubo::kPlaying; }, 600));
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return again->getRecordedReplay().has_value(); }, 60 * 30));
    // The second win has the same day and level, so queuing it would have replaced the first file.
    // The unchanged list shows that it was not offered.
    EXPECT_EQ(nubo::ReplaySender::system()->waiting(), waiting);
}

}  // namespace
