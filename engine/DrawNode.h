// Shapes drawn in code: lines, segments, rectangles, convex polygons, dots. Each call adds a shape to
// a list that is drawn every frame until clear(); redrawing a flickering effect is clear() then new
// calls in the node's update. Colours carry their own alpha; the node's opacity multiplies it.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class DrawNode : public Node {
public:
    static RefPtr<DrawNode> create(float lineWidth = 1.0f);

    // The width (in the node's points) of lines added from now on; lines already added keep theirs.
    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }

    // A line of the current width, square ends.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line `radius` x 2 wide with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // The outline of an upright rectangle between two corners, in the current line width.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A convex polygon filled, with a border borderWidth wide (0: none).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPolygon(const Vec2* vertices, int count, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);

    void clear();
    size_t getShapeCount() const { return shapes_.size(); }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    explicit DrawNode(float lineWidth) : lineWidth_(lineWidth) {}

private:
    struct Shape {
        bool line = false;
        Vec2 from, to;      // lines
        float width = 1;    // lines
        Color4B color;      // lines
        size_t first = 0;   // triangles: range in triangles_
        size_t count = 0;
    };
    void addTriangles(const std::vector<Vec2>& points, const Color4F& color);  // a fan over the points

    float lineWidth_;
    std::vector<Shape> shapes_;
    std::vector<Vertex> triangles_;  // node space
    mutable std::vector<Vertex> scratch_;  // reused by draw for world positions
};

}  // namespace engine
