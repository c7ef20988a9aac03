// What a scene with a board offers the keyboard: a cursor the arrow keys move and a pick at it.
#pragma once

#include "engine/KeyCode.h"

namespace nubo {

class KeyboardBoard {
public:
    virtual ~KeyboardBoard() = default;
    // Left, Right, Up or Down.
    virtual void moveBoardCursor(engine::KeyCode arrow) = 0;
    // Enter or Space: as a tap on the tile under the cursor.
    virtual void pickAtBoardCursor() = 0;
};

}  // namespace nubo
