// Putting the host's cards on the notification node.
#include "host/HostOverlay.h"

#include "engine/Director.h"

namespace nubo {

void HostOverlay::show(engine::Node* card) {
    if (!card) return;
    auto& director = engine::Director::getInstance();
    engine::Node* root = director.getNotificationNode();
    if (!root) {
        auto made = engine::Node::create();
        director.setNotificationNode(made);
        root = made;
    }
    root->addChild(card, kCardZOrder);
}

}  // namespace nubo
