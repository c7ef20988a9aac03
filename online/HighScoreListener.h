// Who wants the downloaded high score lists (the high score board).
#pragma once

#include "online/ScoreData.h"

namespace nubo {

class HighScoreListener {
public:
    virtual ~HighScoreListener() = default;
    // status 1 with count rows in reply order, or -1 with no rows and count -1 when the download failed.
    // The rows live only for the call: a listener copies what it keeps.
    virtual void onReceiveData(int /*status*/, int /*mode*/, ScoreData** /*rows*/, int /*count*/) {}
};

}  // namespace nubo
