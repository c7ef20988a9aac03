// One row of a downloaded high score list: its 1-based place in the reply, the player name, the score.
#pragma once

#include <string>

namespace nubo {

struct ScoreData {
    int rank = 0;
    std::string name;
    int score = 0;
};

}  // namespace nubo
