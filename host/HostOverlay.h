// Where the desktop host's cards (the rewarded-video card, the login form) go: the director's
// notification node, drawn above every scene and asked first for touches, kept across scene changes.
#pragma once

#include "engine/Node.h"

namespace nubo {

class HostOverlay {
public:
    // Draw order above anything else placed on the notification node (a toast).
    static constexpr int kCardZOrder = 1000;

    // Adds `card` to the notification node, making an empty one when the director has none; a node
    // already there is kept, with whatever else it shows.
    static void show(engine::Node* card);
};

}  // namespace nubo
