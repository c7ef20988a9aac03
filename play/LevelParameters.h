// What a level's number decides before its board is built: the shifting rule, the clock, the board
// size and how many tile kinds are dealt, and the world-stage text the display shows.
#pragma once

#include <string>

namespace nubo {

class LevelParameters {
public:
    // playMode kNormalMode is normal mode; any other value is an endless run (its level number is
    // ignored).
    static LevelParameters forLevel(int playMode, int level);

    // 1..8: LevelShift::typeForLevel (the level number mod 8, with 0 read as 8); levels below 1 count
    // as level 1.
    static int levelTypeOf(int level);
    // Level L is world L div 8, plus 1 when L mod 8 is not 0; its stage is L mod 8 with 0 shown as 8.
    static int worldOf(int level);
    static int stageOf(int level);
    // "world-stage", as on the level plate: level 9 is "2-1".
    static std::string worldStageText(int level);

    int levelType() const { return levelType_; }
    int timeLimit() const { return timeLimit_; }  // whole seconds
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int kindCount() const { return kindCount_; }

private:
    LevelParameters(int levelType, int timeLimit, int columns, int rows, int kindCount)
        : levelType_(levelType), timeLimit_(timeLimit), columns_(columns), rows_(rows), kindCount_(kindCount) {}

    int levelType_;
    int timeLimit_;
    int columns_;
    int rows_;
    int kindCount_;
};

}  // namespace nubo
