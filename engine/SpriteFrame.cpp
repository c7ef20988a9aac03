// Sprite frames: texture regions and their mapping to texture coordinates.
#include "engine/SpriteFrame.h"

#include "engine/TextureCache.h"

namespace engine {

// Describes a region of a texture and converts points of the trimmed picture into texture
// coordinates. The create functions funnel into the five-argument createWithTexture(), which makes
// sure that a frame gets a texture object, if only an empty one. texCoordAt() builds on
// texturePixelAt(), which alone deals with the quarter turn.
SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : texture_(texture), rect_(rect), rotated_(rotated), offset_(offset), originalSize_(originalSize) {}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

RefPtr<SpriteFrame> SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

RefPtr<SpriteFrame> SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                                   const Vec2& offset, const Size& originalSize) {
    // Holds a newly made blank texture until the frame has taken its own reference.
    RefPtr<Texture2D> keep = texture ? RefPtr<Texture2D>(texture) : Texture2D::create();
    return RefPtr<SpriteFrame>(new SpriteFrame(keep.get(), rect, rotated, offset, originalSize));
}

// With a 60x40 rect at (10, 20) stored turned, the picture's top left (0, 0) maps to (50, 20) and
// its bottom right (60, 40) to (10, 80).
Vec2 SpriteFrame::texturePixelAt(float px, float py) const {
    if (!rotated_) return {rect_.origin.x + px, rect_.origin.y + py};
    // Turned a quarter clockwise: the picture's left edge lies along the region's top edge.
    return {rect_.origin.x + (rect_.size.height - py), rect_.origin.y + px};
}

Vec2 SpriteFrame::texCoordAt(float px, float py) const {
    Vec2 p = texturePixelAt(px, py);
    float w = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 0.0f;
    float h = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 0.0f;
    // An empty texture has no size to divide by, so its coordinates are all zero.
    if (w <= 0 || h <= 0) return {};
    return {p.x / w, p.y / h};
}

}  // namespace engine
