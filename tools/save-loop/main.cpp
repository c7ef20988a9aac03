// Saves the player record over and over, for a kill -9 test of the save path.
//
//   save-loop write DIR   raise "normal-score" by one and save, for ever; after each save that
//                         returned, print the score (the player was told it is saved)
//   save-loop read DIR    print the stored score; exit 1 when the record did not load whole
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "store/DataEncrypt.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: save-loop write|read DIR\n");
        return 2;
    }
    engine::FileUtils::getInstance().setWritablePath(argv[2]);
    engine::FileUtils::removeStaleTempFiles(argv[2]);
    return std::strcmp(argv[1], "write") == 0 ? writeForEver() : readOnce();
}
