// Putting the host's cards on the director's overlay node, above every scene and toast.
#include "host/HostOverlay.h"

#include "engine/Director.h"

namespace nubo {

void HostOverlay::show(engine::Node* card) {
    if (!card) return;
    auto& director = engine::Director::getInstance();
    engine::Node* root = director.getOverlayNode();
    if (!root) {
        auto made = engine::Node::create();
        director.setOverlayNode(made);
        root = made;
    }
    root->addChild(card, kCardZOrder);
}

}  // namespace nubo
