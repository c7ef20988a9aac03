// A node that shows a picture: a whole texture, a region of one, or a sprite frame from an atlas
// (trimmed and turned frames included), tinted by the node's colour and opacity, optionally mirrored.
//
// Missing input never fails loudly: a picture that cannot be read or a frame name not in the cache
// logs a line naming it and leaves an empty sprite (nothing drawn) with content size 0; a frame whose
// atlas picture failed keeps the frame's declared size. An empty Sprite::create() gets its content
// size from the caller (a holder node).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace engine {

class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    // A picture file by resource name or full path (through the texture cache).
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    // For subclasses made with their own constructor. Each returns false (after logging) when the
    // picture or frame is missing, leaving the sprite empty as described above.
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // The whole texture; the content size becomes its size.
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const;
    // A region of the current texture in pixels (origin top left); the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const;
    bool isTextureRectRotated() const;

    void setSpriteFrame(SpriteFrame* frame);
    // An unknown name logs and leaves the sprite as it was.
    void setSpriteFrame(const std::string& name);
    // What the sprite shows (nullptr for an empty sprite).
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    // The drawn quad in node space and its texture coordinates, corners bottom-left, bottom-right,
    // top-right, top-left (progress nodes cut their shapes from it). All zero for an empty sprite.
    void getQuad(Vec2 positions[4], Vec2 texCoords[4]) const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    Sprite();

private:
    void showFrame(SpriteFrame* frame);
    void updateQuad();

    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    Vec2 quadPositions_[4];
    Vec2 quadTexCoords_[4];
};

}  // namespace engine
