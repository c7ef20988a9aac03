// The player record's keys, defaults and range rules over the enciphered store.
#include "store/UserData.h"

#include <algorithm>

#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "store/PlayMode.h"

namespace {

constexpr const char* kLive = "normal-live";
constexpr const char* kGiftTime = "daily-gift-time";

const char* levelKey(int mode) { return mode == nubo::kNormalMode ? "normal-level" : "endless-level"; }
const char* playTypeKey(int mode) { return mode == nubo::kNormalMode ? "normal-playtype" : "endless-playtype"; }
const char* scoreKey(int mode) { return mode == nubo::kNormalMode ? "normal-score" : "endless-score"; }
const char* highScoreKey(int mode) { return mode == nubo::kNormalMode ? "normal-highscore" : "endless-highscore"; }

// A missing key (or one holding -1) takes its default, which enters the document at once and the
// file with the next save.
int readWithDefault(const char* key, int defaultValue) {
    DataEncrypt& store = DataEncrypt::share();
    int value = store.getIntegerForKey(key, -1);
    if (value != -1) return value;
    store.setIntegerForKey(key, defaultValue);
    return defaultValue;
}

void write(const char* key, int value) { DataEncrypt::share().setIntegerForKey(key, value); }

}  // namespace

int UserData::getLive() { return readWithDefault(kLive, 10); }

void UserData::setLive(int gems) { write(kLive, std::max(gems, 0)); }

int UserData::getLevel(int mode) { return readWithDefault(levelKey(mode), 1); }

void UserData::setLevel(int level, int mode) { write(levelKey(mode), level > 0 ? level : 1); }

int UserData::getPlayType(int mode) {
    const int type = readWithDefault(playTypeKey(mode), 1);
    return type >= 1 && type <= 8 ? type : 1;
}

void UserData::setPlayType(int type, int mode) {
    write(playTypeKey(mode), (type >= 1 && type <= 8) ? type : 1);
}

int UserData::getScore(int mode) { return readWithDefault(scoreKey(mode), 0); }

void UserData::setScore(int score, int mode) { write(scoreKey(mode), std::max(score, 0)); }

int UserData::getHighScore(int mode) { return readWithDefault(highScoreKey(mode), 0); }

int UserData::setHighScore(int score, int mode) {
    int best = getHighScore(mode);
    if (best >= score) return best;
    write(highScoreKey(mode), score);
    return score;
}

void UserData::resetUserData(int mode) {
    setScore(0, mode);
    setLevel(1, mode);
    setPlayType(1, mode);
}

bool UserData::save() {
    // Star counts that did not reach the database ride on the record until they do.
    DataManager::retryPendingStarsOfGame();
    return DataEncrypt::share().save();
}

int UserData::getGiftTime() { return DataEncrypt::share().getIntegerForKey(kGiftTime, 0); }

void UserData::setGiftTime(int serverTime) { write(kGiftTime, serverTime); }
