// Saves the player's progress over and over, for a kill -9 test of the save paths.
//
//   save-loop write DIR        raise "normal-score" by one and save, for ever; after each save that
//                              returned, print the score (the player was told it is saved)
//   save-loop read DIR         print the stored score; exit 1 when the record did not load whole
//   save-loop levels DIR RES   win the furthest normal level again and again as the play scene does
//                              (the win's save, then the map's stars); after each, print the level won
//   save-loop stars DIR RES    start as the game does, then print the furthest level reached and the
//                              stars lost: those earned on the levels below it that the map does not show
// RES is the game's resource folder (the map seed table).
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "play/LevelProgress.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "store/NumberText.h"
#include "store/UserData.h"

namespace {

int writeForEver() {
    for (;;) {
        UserData::setScore(UserData::getScore(0) + 1, 0);
        UserData::setLevel(UserData::getScore(0), 0);
        if (!UserData::save()) return 1;
        std::printf("%d\n", UserData::getScore(0));
        std::fflush(stdout);
    }
}

int readOnce() {
    bool damaged = false;
    engine::setLogSink([&](const std::string& line) {
        if (line.find("damaged") != std::string::npos || line.find("missing") != std::string::npos) damaged = true;
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    int score = UserData::getScore(0);
    std::printf("%d\n", score);
    return damaged || UserData::getLevel(0) != (score > 0 ? score : 1) ? 1 : 0;
}

// The stars a win of `level` earns in this loop: 2 or 3, never the 1 a level passed without
// stars is given.
int starsEarned(int level) { return 2 + level % 2; }

// The game's start-up on the data folder: the record, the database and the map records.
void startLikeTheGame() {
    DataEncrypt::share();
    DBManager::getInstance().createTable();
    DataManager::getInstance();
}

int winLevelsForEver() {
    startLikeTheGame();
    const int maps = static_cast<int>(DataManager::getInstance().mapInfoList().size());
    for (int level = UserData::getLevel(0); level <= maps; level = UserData::getLevel(0)) {
        nubo::LevelProgress::saveWin(0, level, level, 100, UserData::getLive(), starsEarned(level));
        nubo::LevelProgress::saveMapStars(level, starsEarned(level));
        std::printf("%d\n", level);
        std::fflush(stdout);
    }
    return 0;
}

int countStarsLost() {
    bool damaged = false;
    engine::setLogSink([&](const std::string& line) {
        if (line.find("damaged") != std::string::npos) damaged = true;
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    startLikeTheGame();
    const int reached = UserData::getLevel(0);
    const engine::ValueVector& maps = DataManager::getInstance().mapInfoList();
    int lost = 0;
    for (int level = 1; level < reached && level <= static_cast<int>(maps.size()); ++level) {
        const auto& record = maps[static_cast<size_t>(level - 1)].asValueMap();
        int shown = NumberText::toInt(record.at("Star").asString());
        if (shown < starsEarned(level)) lost += starsEarned(level) - shown;
    }
    std::printf("%d %d\n", reached, lost);
    return damaged ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool levels = mode == "levels" || mode == "stars";
    if (!(((mode == "write" || mode == "read") && argc == 3) || (levels && argc == 4))) {
        std::fprintf(stderr, "usage: save-loop write|read DIR, or save-loop levels|stars DIR RESOURCES\n");
        return 2;
    }
    auto& files = engine::FileUtils::getInstance();
    files.setWritablePath(argv[2]);
    if (levels) {
        files.setResourceRoot(argv[3]);
        files.setSearchPaths({"iphone-hd"});
    }
    engine::setLogSink([](const std::string&) {});
    const std::string record = DataEncrypt::kFileName;
    const std::string database = DBManager::kFileName;
    engine::FileUtils::removeStaleTempFiles(argv[2], {record, record + DataEncrypt::kBackupSuffix, database,
                                                      database + DBManager::kCopySuffix});
    if (mode == "write") return writeForEver();
    if (mode == "read") return readOnce();
    return mode == "levels" ? winLevelsForEver() : countStarsLost();
}
