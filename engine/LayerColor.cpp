// Colour layers.
#include "engine/LayerColor.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

// Starts as transparent black, so a layer made without a colour is complete; the other create()
// overloads run initWithColor again over this.
LayerColor::LayerColor() { initWithColor(Color4B(0, 0, 0, 0)); }

RefPtr<LayerColor> LayerColor::create() { return RefPtr<LayerColor>(new LayerColor()); }

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    RefPtr<LayerColor> layer(new LayerColor());
    layer->initWithColor(color);
    return layer;
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> layer(new LayerColor());
    layer->initWithColor(color, width, height);
    return layer;
}

void LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance().getVisibleSize();
    initWithColor(color, s.width, s.height);
}

void LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The colour is split: red, green and blue go to the node's colour, alpha to its opacity,
    // which is why draw() takes alpha from its opacity argument.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize({width, height});
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    const Size& s = getContentSize();
    if (opacity == 0 || s.width <= 0 || s.height <= 0) return;
    // Each corner is transformed by itself, going round the rectangle from the origin, so a
    // rotated layer is still drawn as a filled quad.
    Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({s.width, 0}), transform.apply({s.width, s.height}),
                       transform.apply({0, s.height})};
    renderer.fillQuad(corners, Color4B(getColor(), opacity));
}

}  // namespace engine
