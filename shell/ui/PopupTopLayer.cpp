// The popup dimmer: its touch swallowing, and its colour drawn between its negative-z children and the rest.
#include "shell/ui/PopupTopLayer.h"

#include "engine/Director.h"

namespace nubo {

// Covers what lies beneath with a colour and claims the touches that reach it. The touch listener
// lives only between onEnter() and onExit(), and it calls the virtual handlers, so a subclass can
// override them.
engine::RefPtr<PopupTopLayer> PopupTopLayer::create(const engine::Color4B& color) {
    engine::RefPtr<PopupTopLayer> layer(new PopupTopLayer());
    layer->initWithColor(color);
    return layer;
}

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

void PopupTopLayer::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
                          uint8_t parentOpacity) const {
    if (!isVisible()) return;
    const engine::AffineTransform t = parentTransform.concat(getNodeToParentTransform());
    // Widened to unsigned before multiplying, as the product can exceed 255: opacity 200 under a
    // parent at 128 gives 100. Children get parentOpacity instead, so the dimming does not fade
    // them.
    const auto dim = static_cast<uint8_t>(static_cast<unsigned>(getOpacity()) * parentOpacity / 255u);
    const auto& children = getChildren();
    size_t i = 0;
    // Stops at the first child whose z is not negative, so it counts on the list being in z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, t, parentOpacity);
    draw(renderer, t, dim);
    for (; i < children.size(); ++i) children[i]->visit(renderer, t, parentOpacity);
}

void PopupTopLayer::onExit() {
    if (touchListener_) {
        engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener_);
        // Dropped so that entering again starts with a fresh listener.
        touchListener_.reset();
    }
    LayerColor::onExit();
}

}  // namespace nubo
