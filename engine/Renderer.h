// What nodes draw with. Backends implement it (the same implementation serves the window and the
// offscreen surface, so a scene draws the same on both). All coordinates are world design points,
// origin bottom left; the renderer maps them to pixels with the view's show-all fit.
//
// Colours are straight (not premultiplied) alpha. Drawing outside the current clip leaves no trace.
#pragma once

#include <cstddef>

#include "engine/Types.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position;  // world design points
    Color4B color;
    Vec2 texCoord;  // 0..1 across the texture, (0, 0) at its top left
};

enum class BlendMode {
    Alpha,     // source over destination by the source's alpha
    Additive,  // source times its alpha added to the destination (glows, sparks)
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A textured quad: corners in the order bottom-left, bottom-right, top-right, top-left of the
    // picture, each with its texture coordinate; the colour of corner 0 tints the whole quad.
    virtual void drawQuad(const Texture2D& texture, const Vertex quad[4], BlendMode blend) = 0;
    // Triangles (count a multiple of 3), textured when texture is not null, coloured per vertex.
    virtual void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t count, BlendMode blend) = 0;
    void drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t count) {
        drawTriangles(texture, vertices, count, BlendMode::Alpha);
    }
    virtual void fillQuad(const Vec2 corners[4], const Color4B& color) = 0;
    // A straight line `width` design points wide, without caps.
    virtual void drawLine(const Vec2& from, const Vec2& to, float width, const Color4B& color) = 0;
    // Clipping to an axis-aligned world rectangle; nested clips intersect.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;

    // A region of a texture (in texture pixels, origin top left) onto a quad given by its corners in
    // the order bottom-left, bottom-right, top-right, top-left. The tint multiplies colour and alpha.
    void drawTexture(const Texture2D& texture, const Rect& source, const Vec2 corners[4], const Color4B& tint);
};

}  // namespace engine
