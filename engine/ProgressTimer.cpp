// Progress nodes: bar rectangles and radial triangle fans cut from the sprite's quad.
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

Vec2 clamp01(const Vec2& v) { return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)}; }

// Angle of a direction measured clockwise from straight up, in [0, 2 pi).
float clockwiseFromUp(float dx, float dy) {
    float a = std::atan2(dx, dy);
    return a < 0 ? a + kTwoPi : a;
}
}  // namespace

ProgressTimer::ProgressTimer(Sprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
}

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) { return RefPtr<ProgressTimer>(new ProgressTimer(sprite)); }

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { changeRate_ = clamp01(rate); }

void ProgressTimer::setPercentage(float percent) {
    if (std::isnan(percent)) percent = 0;
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

Vertex ProgressTimer::sample(float s, float t, const AffineTransform& transform, const Color4B& tint) const {
    Vec2 p[4], uv[4];
    sprite_->getQuad(p, uv);
    // Bilinear over bl, br, tr, tl.
    auto mix = [&](const Vec2* q) {
        Vec2 bottom = q[0] + (q[1] - q[0]) * s;
        Vec2 top = q[3] + (q[2] - q[3]) * s;
        return bottom + (top - bottom) * t;
    };
    return {transform.apply(mix(p)), tint, mix(uv)};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    if (!sprite_ || opacity == 0 || percentage_ <= 0) return;
    Texture2D* texture = sprite_->getTexture();
    if (!texture || texture->isEmpty()) return;
    // The sprite's own tint multiplies the node's, as if the sprite were drawn as a child.
    const Color3B& a = getColor();
    const Color3B& b = sprite_->getColor();
    Color4B tint(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                 static_cast<uint8_t>(a.b * b.b / 255),
                 static_cast<uint8_t>(static_cast<unsigned>(opacity) * sprite_->getOpacity() / 255));
    if (type_ == Type::BAR) {
        drawBar(renderer, transform, tint);
    } else {
        drawRadial(renderer, transform, tint);
    }
}

void ProgressTimer::drawBar(Renderer& renderer, const AffineTransform& transform, const Color4B& tint) const {
    const float alpha = percentage_ / 100.0f;
    Vec2 mid = midpoint_;
    if (reverse_) {
        if (changeRate_.x > 0) mid.x = 1 - mid.x;
        if (changeRate_.y > 0) mid.y = 1 - mid.y;
    }
    // Along each axis the shown part grows from the midpoint, at the change rate (0: always full).
    Vec2 grown{(1 - changeRate_.x) + changeRate_.x * alpha, (1 - changeRate_.y) + changeRate_.y * alpha};
    Vec2 lo{mid.x * (1 - grown.x), mid.y * (1 - grown.y)};
    Vec2 hi{mid.x + (1 - mid.x) * grown.x, mid.y + (1 - mid.y) * grown.y};
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
    Vertex quad[4] = {sample(lo.x, lo.y, transform, tint), sample(hi.x, lo.y, transform, tint),
                      sample(hi.x, hi.y, transform, tint), sample(lo.x, hi.y, transform, tint)};
    renderer.drawQuad(*sprite_->getTexture(), quad, BlendMode::Alpha);
}

void ProgressTimer::drawRadial(Renderer& renderer, const AffineTransform& transform, const Color4B& tint) const {
    const Vec2 m = midpoint_;
    const float sweep = percentage_ / 100.0f * kTwoPi;
    const float dir = reverse_ ? -1.0f : 1.0f;  // mirrors x so that the sweep runs counter-clockwise
    // The outline of the shown sector on the unit square: the top point above the midpoint, every
    // corner the sweep passes, and the point where the sweep ends.
    std::vector<Vec2> rim;
    rim.push_back({m.x, 1.0f});
    struct Corner {
        float angle;
        Vec2 at;
    };
    std::vector<Corner> corners;
    for (Vec2 c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        float a = clockwiseFromUp(dir * (c.x - m.x), c.y - m.y);
        if (a > 0 && a < sweep) corners.push_back({a, c});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& x, const Corner& y) { return x.angle < y.angle; });
    for (const Corner& c : corners) rim.push_back(c.at);
    if (sweep < kTwoPi) {
        float dx = dir * std::sin(sweep), dy = std::cos(sweep);
        // Walk from the midpoint along the direction to the square's edge.
        float t = 1e9f;
        if (dx > 1e-6f) t = std::min(t, (1 - m.x) / dx);
        if (dx < -1e-6f) t = std::min(t, -m.x / dx);
        if (dy > 1e-6f) t = std::min(t, (1 - m.y) / dy);
        if (dy < -1e-6f) t = std::min(t, -m.y / dy);
        rim.push_back({m.x + dx * t, m.y + dy * t});
    } else {
        rim.push_back({m.x, 1.0f});
    }
    std::vector<Vertex> fan;
    Vertex centre = sample(m.x, m.y, transform, tint);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        fan.push_back(centre);
        fan.push_back(sample(rim[i].x, rim[i].y, transform, tint));
        fan.push_back(sample(rim[i + 1].x, rim[i + 1].y, transform, tint));
    }
    renderer.drawTriangles(sprite_->getTexture(), fan.data(), fan.size(), BlendMode::Alpha);
}

}  // namespace engine
