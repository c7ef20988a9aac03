// The player record: defaults, range rules and the two modes' keys over the shared store.
#include <gtest/gtest.h>

#include "StoreTestEnv.h"
#include "store/UserData.h"

class UserDataTest : public StoreTest {};

TEST_F(UserDataTest, AFreshInstallReadsTheDefaultsAndKeepsThemAfterTheNextSave) {
    // This check must come before getLive, because that read enters the default into the store.
    EXPECT_EQ(DataEncrypt::share().getCStringForKey("normal-live"), nullptr);
    EXPECT_EQ(UserData::getLive(), 10);
    EXPECT_STREQ(DataEncrypt::share().getCStringForKey("normal-live"), "10");  // entered on first read
    for (int mode : {0, 1}) {
        EXPECT_EQ(UserData::getLevel(mode), 1);
        EXPECT_EQ(UserData::getScore(mode), 0);
        EXPECT_EQ(UserData::getHighScore(mode), 0);
    }
    // The reads above put their defaults into the store, and this writes them out. After the reset
    // the values can be found only by loading them from the file. The keys listed are those the
    // getters above have read; the play type is not among them.
    ASSERT_TRUE(UserData::save());
    DataEncrypt::resetInstance();  // a restart
    for (const char* key : {"normal-live", "normal-level", "endless-level", "normal-score", "endless-score",
                            "normal-highscore", "endless-highscore"}) {
        EXPECT_NE(DataEncrypt::share().getCStringForKey(key), nullptr) << key;
    }
}

TEST_F(UserDataTest, SettersBringValuesIntoRange) {
    UserData::setLive(-5);
    EXPECT_EQ(UserData::getLive(), 0);
    UserData::setScore(-1, 0);
    EXPECT_EQ(UserData::getScore(0), 0);
    // The lowest level is 1, while lives and scores may go down to 0.
    UserData::setLevel(0, 1);
    EXPECT_EQ(UserData::getLevel(1), 1);
    UserData::setLevel(12, 0);
    EXPECT_EQ(UserData::getLevel(0), 12);

    struct TypeCase { int given, stored; };
    // A type outside the range becomes 1 and not the nearest bound: 9 is stored as 1, not 8. The
    // fallback of -99 would show up if the setter had stored nothing.
    for (TypeCase c : {TypeCase{9, 1}, {0, 1}, {-3, 1}, {8, 8}, {1, 1}, {5, 5}}) {
        UserData::setPlayType(c.given, 0);
        EXPECT_EQ(DataEncrypt::share().getIntegerForKey("normal-playtype", -99), c.stored) << c.given;
    }
}

TEST_F(UserDataTest, HighScoreIsOnlyRaised) {
    UserData::setHighScore(150, 0);
    // The return value is the best score after the call, not the argument: offering 100 against
    // 150 gives 150.
    EXPECT_EQ(UserData::setHighScore(100, 0), 150);
    EXPECT_EQ(UserData::getHighScore(0), 150);
    EXPECT_EQ(UserData::setHighScore(150, 0), 150);
    // The modes keep separate bests, so 50 is a new best in mode 1 although mode 0 already holds
    // 150.
    EXPECT_EQ(UserData::setHighScore(50, 1), 50);
    EXPECT_EQ(UserData::setHighScore(100, 1), 100);
    EXPECT_EQ(UserData::getHighScore(1), 100);
    EXPECT_EQ(UserData::getHighScore(0), 150);
}

TEST_F(UserDataTest, AnyNonZeroModeIsEndlessAndResetKeepsGemsAndBest) {
    // Modes 2 and -1 both write the endless keys, which is why the level set through -1 is read
    // back through mode 1 while mode 0 still has score 0.
    UserData::setScore(30, 2);
    UserData::setLevel(4, -1);
    EXPECT_EQ(DataEncrypt::share().getIntegerForKey("endless-score", 0), 30);
    EXPECT_EQ(UserData::getLevel(1), 4);
    EXPECT_EQ(UserData::getScore(0), 0);

    UserData::setLive(7);
    UserData::setHighScore(900, 1);
    UserData::setPlayType(6, 1);
    // Score 30, level 4 and play type 6 go back to 0, 1 and 1; the 7 lives and the best of 900
    // stay.
    UserData::resetUserData(1);
    EXPECT_EQ(UserData::getScore(1), 0);
    EXPECT_EQ(UserData::getLevel(1), 1);
    EXPECT_EQ(DataEncrypt::share().getIntegerForKey("endless-playtype", 0), 1);
    EXPECT_EQ(UserData::getLive(), 7);
    EXPECT_EQ(UserData::getHighScore(1), 900);
}

TEST_F(UserDataTest, MinusOneOrAMissingKeyGivesTheDefaultButOtherTextReadsAsItIs) {
    DataEncrypt::share().setStringForKey("normal-live", "-1");
    EXPECT_EQ(UserData::getLive(), 10);
    // The level 0 read here is below what setLevel would store: the range is enforced when a value
    // is set, not when it is read. The read also leaves the stored text unchanged.
    DataEncrypt::share().setStringForKey("normal-level", "abc");
    EXPECT_EQ(UserData::getLevel(0), 0);  // no leading digits: 0, not replaced by the default
    EXPECT_STREQ(DataEncrypt::share().getCStringForKey("normal-level"), "abc");
}

TEST_F(UserDataTest, ARecordSurvivesARestart) {
    // Each value is different, so a mix-up of two keys would show.
    UserData::setLive(3);
    UserData::setLevel(17, 0);
    UserData::setScore(1234, 0);
    UserData::setHighScore(4321, 1);
    ASSERT_TRUE(UserData::save());
    DataEncrypt::resetInstance();
    EXPECT_EQ(UserData::getLive(), 3);
    EXPECT_EQ(UserData::getLevel(0), 17);
    EXPECT_EQ(UserData::getScore(0), 1234);
    EXPECT_EQ(UserData::getHighScore(1), 4321);
}
