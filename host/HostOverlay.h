// Where the desktop host's cards (the rewarded-video card, the login form) go: the director's overlay
// node, drawn above every scene and the notification node (toasts), asked first for touches, kept
// across scene changes, and untouched when a toast replaces or clears the notification node.
#pragma once

#include "engine/Node.h"

namespace nubo {

class HostOverlay {
public:
    // Draw order above anything else placed on the overlay node.
    static constexpr int kCardZOrder = 1000;

    // Adds `card` to the overlay node, making an empty one when the director has none.
    static void show(engine::Node* card);
};

}  // namespace nubo
