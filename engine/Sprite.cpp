// Sprites: a sprite frame turned into one textured quad.
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
// Turns whatever picture a sprite is given into a sprite frame, and the frame into four stored
// corners that draw() hands to the renderer. A bare texture or a region is first wrapped in a new
// SpriteFrame, so a change of picture goes through showFrame(), which stores the frame, takes its
// untrimmed size as content size and has updateQuad() work out positions and texture coordinates.
// draw() and getQuad() only read those stored corners, so a change to frame_ or to a flip flag
// must be followed by updateQuad().
const Rect kNoRect;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Sprite> Sprite::create() { return RefPtr<Sprite>(new Sprite()); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> s(new Sprite());
    s->initWithFile(file);
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    RefPtr<Sprite> s(new Sprite());
    // Without a texture the sprite stays as constructed, with no frame, and is still returned, so
    // callers get an object either way.
    if (Texture2D* texture = TextureCache::getInstance().addImage(file)) s->initWithTexture(texture, rect, false);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    RefPtr<Sprite> s(new Sprite());
    s->setTexture(texture);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    RefPtr<Sprite> s(new Sprite());
    s->initWithTexture(texture, rect, rotated);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> s(new Sprite());
    s->initWithSpriteFrame(frame);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    RefPtr<Sprite> s(new Sprite());
    s->initWithSpriteFrameName(name);
    return s;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (!texture) {
        log("Sprite: no picture %s", file.c_str());
        showFrame(nullptr);
        return false;
    }
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) {
        showFrame(nullptr);
        return false;
    }
    // The temporary RefPtr keeps the new frame alive until showFrame() returns, by which time
    // frame_ holds its own reference.
    showFrame(SpriteFrame::createWithTexture(texture, rect, rotated, Vec2(), rect.size));
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    showFrame(frame);
    return frame != nullptr;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named %s", name.c_str());
        showFrame(nullptr);
        return false;
    }
    showFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        showFrame(nullptr);
        return;
    }
    Size s = texture->getContentSize();
    showFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, s.width, s.height)));
}

void Sprite::setTexture(const std::string& file) { initWithFile(file); }

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // A sprite without a texture gets a blank one, so its content size still follows untrimmedSize
    // while draw() skips it. The local reference also holds the current texture while the new
    // frame replaces the old.
    RefPtr<Texture2D> texture = getTexture() ? RefPtr<Texture2D>(getTexture()) : Texture2D::create();
    showFrame(SpriteFrame::createWithTexture(texture, rect, rotated, Vec2(), untrimmedSize));
}

// The reference points into the shown frame, or to the file-wide kNoRect when there is none. Copy
// it if it must outlast a change of frame.
const Rect& Sprite::getTextureRect() const { return frame_ ? frame_->getRect() : kNoRect; }

bool Sprite::isTextureRectRotated() const { return frame_ && frame_->isRotated(); }

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored here and the old picture stays, whereas initWithSpriteFrame() empties the
    // sprite on null.
    if (frame) showFrame(frame);
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named %s", name.c_str());
        return;
    }
    showFrame(frame);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || !frame_) return false;
    if (frame == frame_.get()) return true;
    // A different frame object counts as displayed when it shows the same region, turned the same
    // way, of the same texture. Offset and original size are not compared.
    return frame->getTexture() == frame_->getTexture() && frame->getRect() == frame_->getRect() &&
           frame->isRotated() == frame_->isRotated();
}

void Sprite::setFlippedX(bool flipped) {
    flippedX_ = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
    updateQuad();
}

// frame_ must be set before updateQuad(), which reads it. The flip flags are left alone, so a
// mirrored sprite stays mirrored with its new picture.
void Sprite::showFrame(SpriteFrame* frame) {
    frame_ = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
    updateQuad();
}

void Sprite::updateQuad() {
    if (!frame_) {
        for (int i = 0; i < 4; ++i) quadPositions_[i] = quadTexCoords_[i] = Vec2();
        return;
    }
    const Rect& rect = frame_->getRect();
    const Size& original = frame_->getOriginalSize();
    const float w = rect.size.width, h = rect.size.height;
    // Centres the trimmed picture in the untrimmed box, then shifts it by the trim offset. A 60x40
    // picture from a 100x80 original with offset (10, 5) starts at x0 = 20 + 10 = 30, y0 = 20 + 5
    // = 25.
    float x0 = (original.width - w) / 2 + frame_->getOffset().x;
    float y0 = (original.height - h) / 2 + frame_->getOffset().y;
    // Mirrors the margins within the untrimmed box: in that example x0 becomes 100 - (30 + 60) =
    // 10.
    if (flippedX_) x0 = original.width - (x0 + w);
    if (flippedY_) y0 = original.height - (y0 + h);
    // Corner i as (right?, top?) in the order bottom-left, bottom-right, top-right, top-left.
    static const int kRight[4] = {0, 1, 1, 0};
    static const int kTop[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        quadPositions_[i] = {x0 + kRight[i] * w, y0 + kTop[i] * h};
        // Positions keep their corner order and only the sampled side swaps: flipped in x, the
        // bottom-left corner reads the picture's bottom-right.
        int right = flippedX_ ? 1 - kRight[i] : kRight[i];
        int top = flippedY_ ? 1 - kTop[i] : kTop[i];
        // Picture pixels run from the top left: the top edge is py = 0.
        quadTexCoords_[i] = frame_->texCoordAt(right * w, (1 - top) * h);
    }
}

void Sprite::getQuad(Vec2 positions[4], Vec2 texCoords[4]) const {
    for (int i = 0; i < 4; ++i) {
        positions[i] = quadPositions_[i];
        texCoords[i] = quadTexCoords_[i];
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    Texture2D* texture = getTexture();
    if (!texture || texture->isEmpty() || opacity == 0) return;
    Color4B tint(getColor(), opacity);
    Vertex quad[4];
    // The stored corners stay in node space and are transformed on each draw, so moving the node
    // needs no updateQuad().
    for (int i = 0; i < 4; ++i) quad[i] = {transform.apply(quadPositions_[i]), tint, quadTexCoords_[i]};
    renderer.drawQuad(*texture, quad, blend_);
}

}  // namespace engine
