// The parts of the renderer interface that every backend shares.
#include "engine/Renderer.h"

#include "engine/Texture2D.h"

namespace engine {

void Renderer::drawTexture(const Texture2D& texture, const Rect& source, const Vec2 corners[4], const Color4B& tint) {
    if (texture.isEmpty()) return;
    float w = static_cast<float>(texture.getPixelsWide());
    float h = static_cast<float>(texture.getPixelsHigh());
    // Turns texture pixels into 0..1 coordinates: source x from 16 to 48 in a texture 64 wide
    // gives 0.25 to 0.75. The source's y grows downwards, so minY is the top edge and the bottom
    // corners take b.
    float l = source.minX() / w, r = source.maxX() / w, t = source.minY() / h, b = source.maxY() / h;
    Vertex quad[4] = {{corners[0], tint, {l, b}}, {corners[1], tint, {r, b}}, {corners[2], tint, {r, t}},
                      {corners[3], tint, {l, t}}};
    drawQuad(texture, quad, BlendMode::Alpha);
}

}  // namespace engine
