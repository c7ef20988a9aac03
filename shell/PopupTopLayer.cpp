/*
 * Puts a coloured layer over a scene and keeps touches from what lies under it, through a touch
 * listener that onEnter registers and onExit removes, so that it blocks only while on the stage.
 */
#include "shell/PopupTopLayer.h"

#include "engine/Director.h"

namespace nubo {

engine::RefPtr<PopupTopLayer> PopupTopLayer::create(const engine::Color4B& color) {
    engine::RefPtr<PopupTopLayer> layer(new PopupTopLayer());
    layer->initWithColor(color);
    return layer;
}

// Returning true claims the touch, and only a claimed touch is swallowed; false would let it
// through.
bool PopupTopLayer::onTouchBegan(engine::Touch*) { return true; }

void PopupTopLayer::onTouchEnded(engine::Touch*) {}

void PopupTopLayer::onEnter() {
    LayerColor::onEnter();
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    touchListener_->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void PopupTopLayer::onExit() {
    if (touchListener_) {
        engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener_);
        touchListener_.reset();
    }
    LayerColor::onExit();
}

}  // namespace nubo
