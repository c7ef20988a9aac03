// The saving half of a level's end.
#include "play/LevelProgress.h"


#include <cstdio>

#include "host/ButtonPlatformSupport.h"
#include "host/GameSettings.h"
#include "store/DataManager.h"
#include "store/PlayMode.h"
#include "store/UserData.h"

namespace nubo {

LevelProgress::Win LevelProgress::saveWin(int playMode, int level, int levelType, int score, int live) {
    UserData::setLive(live);
    // The best score of the mode is the best a level reached, won or lost.
    UserData::setHighScore(score, playMode);
    UserData::save();
    Win win{level, levelType, false};
    if (level != UserData::getLevel(playMode)) return win;

    win.advanced = true;
    win.level = level + 1;
    UserData::setLevel(win.level, playMode);
    win.levelType = levelType + 1;
    UserData::setPlayType(win.levelType, playMode);
    UserData::setScore(UserData::getScore(playMode) + score, playMode);
    UserData::save();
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
