// The keyboard's mark: a rounded golden frame with a dark rim drawn around a button or a board cell,
// so a player who moves with the keys always sees where Enter will land. A node of its own (added
// as a child of what it marks, above it); it draws nothing until given a size.
#pragma once

#include "engine/DrawNode.h"

namespace engine::ui {

class FocusFrame : public DrawNode {
public:
    static RefPtr<FocusFrame> create();

    // Frames a box of this size centred on the frame's position, `margin` points outside it.
    void setFramedSize(const Size& size, float margin = 4);

private:
    FocusFrame() : DrawNode(1.0f) {}
};

}  // namespace engine::ui
