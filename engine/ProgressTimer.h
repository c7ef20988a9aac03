// A sprite shown in part, by a percentage: as a bar (a rectangle growing from the midpoint along the
// change rate's axes) or radially (a sector swept clockwise from twelve o'clock about the midpoint; the
// reverse direction sweeps counter-clockwise). ProgressTo actions drive it through Progressable.
//
// The percentage is kept within 0..100. Midpoint and change rate are fractions of the sprite
// (0..1, origin bottom left). A bar with change rate (1, 0) and midpoint (0, y) fills from the left;
// reversed, a bar grows from the opposite side (its midpoint mirrored on the changing axes).
// The sprite is drawn by the progress node (it is not a child); the node's colour and opacity tint it.
#pragma once

#include "engine/Node.h"
#include "engine/Progressable.h"
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node, public Progressable {
public:
    enum class Type { RADIAL, BAR };

    // The content size becomes the sprite's. Starts radial, at 0 %, midpoint (0.5, 0.5), rate (1, 1).
    static RefPtr<ProgressTimer> create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return changeRate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    void setReverseProgress(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    float getPercentage() const override { return percentage_; }
    void setPercentage(float percent) override;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    explicit ProgressTimer(Sprite* sprite);

private:
    // The sprite's quad sampled at (s, t) in 0..1 (origin bottom left): position and texture coordinate.
    Vertex sample(float s, float t, const AffineTransform& transform, const Color4B& tint) const;
    void drawBar(Renderer& renderer, const AffineTransform& transform, const Color4B& tint) const;
    void drawRadial(Renderer& renderer, const AffineTransform& transform, const Color4B& tint) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1.0f, 1.0f};
    bool reverse_ = false;
    float percentage_ = 0.0f;
};

}  // namespace engine
