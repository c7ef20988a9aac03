// Helpers for the tests of the desktop host's cards: the game's resources, where to tap a node, the card
// on the notification node, and a plain scene that counts the touches reaching it.
#pragma once

#include <string>

#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/TempDir.h"

namespace hosttest {

// The repo's resources, looked up the way the game does.
inline void useGameResources() {
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(testsupport::resourcesDir());
    files.setSearchPaths({"iphone-hd", "Sound"});
}

// The middle of a node's content rectangle, in world points.
inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// The first node of type T on the overlay node, or nullptr.
template <class T>
T* shownOnTop() {
    engine::Node* top = engine::Director::getInstance().getOverlayNode();
    if (!top) return nullptr;
    for (const auto& child : top->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child.get())) return found;
    }
    return nullptr;
}

// Claims every touch that reaches the scene and counts it.
inline void countTouches(engine::Scene* scene, int& touches) {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](engine::Touch*) {
        ++touches;
        return true;
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
}

}  // namespace hosttest
