// What a won or lost level writes to the player record and hands to the leaderboards.
#include "play/LevelProgress.h"

#include <gtest/gtest.h>

#include "PlayTestEnv.h"
#include "host/GameSettings.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "store/UserData.h"

namespace {

using nubo::LevelProgress;

class LevelProgressTest : public playtest::PlayTestEnv {
protected:
    std::vector<nubo::HostCall> submitted() const { return host->callsTo("submitScore"); }
};

TEST_F(LevelProgressTest, WinningTheFurthestLevelUnlocksTheNextAndAddsTheRunScore) {
    UserData::setLevel(8, 0);
    UserData::setScore(1000, 0);
    UserData::save();
    LevelProgress::Win win = LevelProgress::saveWin(0, 8, 8, 420, 7, 3);
    EXPECT_TRUE(win.advanced);
    EXPECT_EQ(win.level, 9);
    EXPECT_EQ(win.levelType, 9);

    restartStore();
    EXPECT_EQ(UserData::getLevel(0), 9);
    EXPECT_EQ(UserData::getScore(0), 1420);
    EXPECT_EQ(UserData::getLive(), 7);
    EXPECT_EQ(DataEncrypt::share().getIntegerForKey("normal-playtype", -1), 1);  // 8 + 1 stored as 1
    ASSERT_EQ(submitted().size(), 1u);
    EXPECT_EQ(submitted()[0].args[0].asLong(), 1420);
    EXPECT_EQ(submitted()[0].args[1].asText(), nubo::GameSettings::LEADERBOARD_NORMAL);
}

TEST_F(LevelProgressTest, WinningAnEarlierLevelAgainOnlySavesTheGems) {
    UserData::setLevel(7, 0);
    UserData::setScore(500, 0);
    UserData::save();
    LevelProgress::Win win = LevelProgress::saveWin(0, 5, 5, 300, 3, 2);
    EXPECT_FALSE(win.advanced);
    EXPECT_EQ(win.level, 5);

    restartStore();
    EXPECT_EQ(UserData::getLevel(0), 7);
    EXPECT_EQ(UserData::getScore(0), 500);
    EXPECT_EQ(UserData::getLive(), 3);
    EXPECT_TRUE(submitted().empty());
}

TEST_F(LevelProgressTest, AWonLevelsScoreRaisesTheBestOfItsModeAndNeverLowersIt) {
    struct Case {
        int level;  // the furthest level is 3
        int score;
        int best;   // the stored best afterwards
    };
    const Case cases[] = {
        {3, 1210, 1210},  // the furthest level
        {1, 1500, 1500},  // an earlier level won again: its score counts too
        {4, 900, 1500},   // a lower score leaves the best
    };
    UserData::setLevel(3, 0);
    UserData::setHighScore(400, 1);
    UserData::save();
    for (const Case& c : cases) {
        LevelProgress::saveWin(0, c.level, c.level, c.score, 10, 2);
        restartStore();
        EXPECT_EQ(UserData::getHighScore(0), c.best) << c.level;
    }
    EXPECT_EQ(UserData::getHighScore(1), 400);  // the endless best is its own
}

TEST_F(LevelProgressTest, LosingAnEndlessRunKeepsTheBestAndStartsTheRunOver) {
    UserData::setHighScore(2000, 1);
    UserData::setScore(3000, 1);
    UserData::setLevel(4, 1);
    UserData::save();
    LevelProgress::saveLoss(1, 1, 3000);

    restartStore();
    EXPECT_EQ(UserData::getHighScore(1), 3000);
    EXPECT_EQ(UserData::getScore(1), 0);
    EXPECT_EQ(UserData::getLevel(1), 1);
    EXPECT_EQ(DataEncrypt::share().getIntegerForKey("endless-playtype", -1), 1);
    ASSERT_EQ(submitted().size(), 1u);
    EXPECT_EQ(submitted()[0].args[0].asLong(), 3000);
    EXPECT_EQ(submitted()[0].args[1].asText(), nubo::GameSettings::LEADERBOARD_ENDLESS);
    EXPECT_EQ(host->countOf("sentEvent"), 0u);
}

TEST_F(LevelProgressTest, LosingANormalLevelOnlyRaisesTheBestScore) {
    UserData::setHighScore(900, 0);
    UserData::setLevel(12, 0);
    UserData::save();
    LevelProgress::saveLoss(0, 12, 400);

    restartStore();
    EXPECT_EQ(UserData::getHighScore(0), 900);
    EXPECT_EQ(UserData::getLevel(0), 12);
    auto events = host->callsTo("sentEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0].asText(), "fail level 12");
    EXPECT_EQ(events[0].args[1].asText(), "fail");
    ASSERT_EQ(submitted().size(), 1u);
    EXPECT_EQ(submitted()[0].args[0].asLong(), 400);
}

}  // namespace

namespace {

TEST_F(LevelProgressTest, AMapKeepsItsBestStars) {
    DBManager::getInstance().createTable();
    LevelProgress::saveMapStars(3, 2);
    LevelProgress::saveMapStars(3, 1);
    restartStore();
    const engine::ValueMap& record = DataManager::getInstance().mapInfoList().at(2).asValueMap();
    EXPECT_EQ(record.at("Star").asInt(), 2);
    LevelProgress::saveMapStars(3, 3);
    EXPECT_EQ(DataManager::getInstance().getToltalStar(), 3);
}

}  // namespace

namespace {

// The process dies right after the win's save, before the star write: the stars earned are in the
// record and reach the database at the next start (not the one star a passed level is given).
TEST_F(LevelProgressTest, StarsEarnedSurviveADeathBeforeTheirWrite) {
    UserData::setLevel(2, 0);
    UserData::save();
    for (const auto& [level, stars] : {std::pair{2, 3}, std::pair{1, 2}}) {  // the furthest, then a replay
        SCOPED_TRACE(level);
        LevelProgress::saveWin(0, level, level, 100, 5, stars);
        restartStore();
        DBManager::getInstance().createTable();
        const engine::ValueMap& record = DataManager::getInstance().mapInfoList().at(level - 1).asValueMap();
        EXPECT_EQ(record.at("Star").asString(), std::to_string(stars));
    }
    EXPECT_EQ(UserData::getLevel(0), 3);
    restartStore();
    EXPECT_EQ(DataEncrypt::share().getCStringForKey(DataManager::kPendingKey), nullptr) << "nothing left pending";
}

// An edited record may hold any number: sums stay at the int range instead of overflowing.
TEST_F(LevelProgressTest, AScoreAtTheIntLimitStaysThere) {
    UserData::setLevel(4, 0);
    UserData::setScore(2147483600, 0);
    UserData::save();
    LevelProgress::saveWin(0, 4, 4, 1000, 5, 1);
    restartStore();
    EXPECT_EQ(UserData::getScore(0), 2147483647);

    DBManager::getInstance().createTable();
    for (const char* mapId : {"1", "2", "3"})
        DBManager::getInstance().executeUpdate("update MapInfo set Star='2147483647' where MapId=?", {mapId});
    EXPECT_EQ(DataManager::getInstance().getToltalStar(), 2147483647);
}

}  // namespace
