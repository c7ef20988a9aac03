// Draw nodes: shapes kept as lines and triangles in node space.
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Color4B toBytes(const Color4F& c) {
    // Clamps first, then rounds to nearest: 0.5 becomes 127.5 and then 128, and 1.7 becomes 255.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// The first point lies at angle 0 and is not repeated at the end. With 16 segments the step is
// 22.5 degrees, so point 4 is straight above the centre.
std::vector<Vec2> circle(const Vec2& centre, float radius, int segments) {
    std::vector<Vec2> points;
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * 3.14159265f * i / segments;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}
}  // namespace

RefPtr<DrawNode> DrawNode::create(float lineWidth) { return RefPtr<DrawNode>(new DrawNode(lineWidth)); }

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    Shape s;
    s.line = true;
    s.from = from;
    s.to = to;
    s.width = lineWidth_;
    s.color = toBytes(color);
    shapes_.push_back(s);
}

// Up to three shapes: a line with square ends and a dot on each end to round it. Where a
// translucent colour overlaps itself near the ends, it is blended twice.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Shape s;
    s.line = true;
    s.from = from;
    s.to = to;
    s.width = radius * 2;
    s.color = toBytes(color);
    shapes_.push_back(s);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // Corners go round the rectangle in order, so i = 3 joins the last corner back to the first.
    Vec2 c[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    for (int i = 0; i < 4; ++i) drawLine(c[i], c[(i + 1) % 4], color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    addTriangles({origin, {destination.x, origin.y}, destination, {origin.x, destination.y}}, color);
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!vertices || count < 3) return;
    // The points are filled as a fan from vertices[0], which covers the polygon correctly only if
    // it is convex.
    if (fillColor.a > 0) addTriangles(std::vector<Vec2>(vertices, vertices + count), fillColor);
    if (borderWidth > 0 && borderColor.a > 0) {
        // drawLine takes its width from lineWidth_, so the border width is swapped in for these
        // calls and the caller's width put back afterwards.
        float saved = lineWidth_;
        lineWidth_ = borderWidth;
        for (int i = 0; i < count; ++i) drawLine(vertices[i], vertices[(i + 1) % count], borderColor);
        lineWidth_ = saved;
    }
}

void DrawNode::drawSolidPolygon(const Vec2* vertices, int count, const Color4F& color) {
    // A border width of 0 skips the border, so the last argument has no effect.
    drawPolygon(vertices, count, color, 0, color);
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangles({a, b, c}, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    if (radius <= 0) return;
    addTriangles(circle(position, radius, 16), color);
}

void DrawNode::addTriangles(const std::vector<Vec2>& points, const Color4F& color) {
    if (points.size() < 3) return;
    Color4B c = toBytes(color);
    Shape s;
    // The range is kept as indexes because triangles_ may reallocate as it grows.
    s.first = triangles_.size();
    // Each step makes one triangle from the first point and two neighbours: 4 points give (0,1,2)
    // and (0,2,3), 6 vertices; a 16-point dot gives 14 triangles, 42 vertices.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        triangles_.push_back({points[0], c, {}});
        triangles_.push_back({points[i], c, {}});
        triangles_.push_back({points[i + 1], c, {}});
    }
    s.count = triangles_.size() - s.first;
    shapes_.push_back(s);
}

// Both lists must go together, since the shapes index into triangles_.
void DrawNode::clear() {
    shapes_.clear();
    triangles_.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    if (opacity == 0 || shapes_.empty()) return;
    // Square root of the area scale: a 2 by 3 stretch has determinant 6, so lines get about 2.45
    // times wider. Rotation leaves it at 1, and fabs covers mirrored nodes.
    const float widthScale = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    auto fade = [opacity](Color4B c) {
        // Computed in int, so the product cannot overflow a byte: 128 * 128 / 255 gives 64.
        c.a = static_cast<uint8_t>(c.a * opacity / 255);
        return c;
    };
    for (const Shape& s : shapes_) {
        if (s.line) {
            renderer.drawLine(transform.apply(s.from), transform.apply(s.to), s.width * widthScale, fade(s.color));
            continue;
        }
        // Transforms a copy, because the stored vertices must stay in node space for the next
        // frame; scratch_ keeps its capacity between shapes.
        scratch_.assign(triangles_.begin() + s.first, triangles_.begin() + s.first + s.count);
        for (Vertex& v : scratch_) {
            v.position = transform.apply(v.position);
            v.color = fade(v.color);
        }
        renderer.drawTriangles(nullptr, scratch_.data(), scratch_.size(), BlendMode::Alpha);
    }
}

}  // namespace engine
