// The saving half of a level's end.
#include "play/LevelProgress.h"


#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "host/ButtonPlatformSupport.h"
#include "host/GameSettings.h"
#include "store/DataManager.h"
#include "store/PlayMode.h"
#include "store/UserData.h"

namespace nubo {

namespace {

// An edited record may hold any int: the sum stays within the int range instead of overflowing.
int clampedSum(int a, int b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

LevelProgress::Win LevelProgress::saveWin(int playMode, int level, int levelType, int score, int live, int stars) {
    // One save for the whole win: the gems, the next level and the stars earned, so that a kill at
    // any moment keeps all of them or none (and then the level is simply won again).
    UserData::setLive(live);
    // The best score of the mode is the best a level reached, won or lost.
    UserData::setHighScore(score, playMode);
    if (playMode == kNormalMode) DataManager::getInstance().keepStarsToWrite(level, stars);
    Win win{level, levelType, false};
    if (level == UserData::getLevel(playMode)) {
        win.advanced = true;
        win.level = level + 1;
        UserData::setLevel(win.level, playMode);
        win.levelType = levelType + 1;
        UserData::setPlayType(win.levelType, playMode);
        UserData::setScore(clampedSum(UserData::getScore(playMode), score), playMode);
    }
    UserData::save();
    if (win.advanced)
        ButtonPlatformSupport::submitScore(UserData::getScore(playMode), GameSettings::leaderboardId(playMode));
    return win;
}

void LevelProgress::saveMapStars(int mapId, int stars) { DataManager::getInstance().updateMapStar(mapId, stars); }

void LevelProgress::saveLoss(int playMode, int mapId, int score) {
    UserData::setHighScore(score, playMode);
    if (playMode != kNormalMode) {
        UserData::resetUserData(1);
    } else {
        char event[48];
        std::snprintf(event, sizeof event, "fail level %d", mapId);
        ButtonPlatformSupport::trackEvent(event, "fail");
    }
    UserData::save();
    ButtonPlatformSupport::submitScore(score, GameSettings::leaderboardId(playMode));
}

}  // namespace nubo
