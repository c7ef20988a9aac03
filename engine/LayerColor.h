// A layer filled with one colour: its content size (by default the visible size) in the node's colour
// at the node's opacity (the colour's alpha). Popups dim the screen with it.
#pragma once

#include "engine/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Transparent black over the visible size.
    static RefPtr<LayerColor> create();
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);

    // For subclasses (the popup layer): sets colour and opacity, and the size (visible size by default).
    void initWithColor(const Color4B& color);
    void initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    LayerColor();
};

}  // namespace engine
