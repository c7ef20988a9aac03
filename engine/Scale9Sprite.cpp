// Nine-slice sprites: nine quads cut from one picture.
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Scale9Sprite> Scale9Sprite::create() { return RefPtr<Scale9Sprite>(new Scale9Sprite()); }

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->initWithFile(file, capInsets);
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->setSpriteFrame(frame, capInsets);
    return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    RefPtr<Scale9Sprite> s(new Scale9Sprite());
    s->initWithSpriteFrameName(name, capInsets);
    return s;
}

// Leaves the earlier picture, insets and slices as they were when the file gives no frame.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    RefPtr<SpriteFrame> frame = SpriteFrame::create(file);
    if (!frame) {
        log("Scale9Sprite: no picture %s", file.c_str());
        return false;
    }
    setSpriteFrame(frame, capInsets);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named %s", name.c_str());
        return false;
    }
    setSpriteFrame(frame, capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // Read before frame_ changes, since only the step from no picture to a picture takes over the
    // picture's size. Setting null and then a new frame therefore resets the content size.
    bool hadPicture = frame_ != nullptr;
    frame_ = frame;
    capInsets_ = capInsets;
    if (!hadPicture && frame) {
        setContentSize(getOriginalSize());
    } else {
        updateSlices();
    }
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    updateSlices();
}

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getRect().size : Size(); }

void Scale9Sprite::setContentSize(const Size& size) {
    // The new size must be stored first, because updateSlices() reads it back through
    // getContentSize().
    Node::setContentSize(size);
    updateSlices();
}

// Recomputes all slices from the frame, insets and content size, so each change to one of them has
// to end here.
void Scale9Sprite::updateSlices() {
    slices_.clear();
    if (!frame_) return;
    const Size picture = getOriginalSize();
    const Size target = getContentSize();
    if (picture.width <= 0 || picture.height <= 0 || target.width <= 0 || target.height <= 0) return;

    Rect centre = capInsets_;
    // The thirds are worked out here and capInsets_ stays as given. A picture 30 wide gets a
    // centre from x 10 to 20, so caps of 10.
    if (centre.size.width <= 0 || centre.size.height <= 0) {
        centre = Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
    }
    // The second cap of each pair is limited to what the first leaves, so the two never add up to
    // more than the picture. With a width of 30 and a centre starting at 40, left becomes 30 and
    // right 0.
    const float left = std::clamp(centre.minX(), 0.0f, picture.width);
    const float right = std::clamp(picture.width - centre.maxX(), 0.0f, picture.width - left);
    const float top = std::clamp(centre.minY(), 0.0f, picture.height);
    const float bottom = std::clamp(picture.height - centre.maxY(), 0.0f, picture.height - top);

    // Source edges in picture pixels (x from the left, y from the top).
    const float sx[4] = {0, left, picture.width - right, picture.width};
    const float sy[4] = {0, top, picture.height - bottom, picture.height};
    // Drawn edges in node space (x from the left, y from the TOP edge down to 0).
    float capsX = std::min(1.0f, (left + right) > 0 ? target.width / (left + right) : 1.0f);
    // A target smaller than both caps scales them equally: caps of 10 and 10 in a height of 15
    // give 0.75, so each draws 7.5 and the middle row vanishes. The factor never exceeds 1, so
    // extra size goes to the middle alone.
    float capsY = std::min(1.0f, (top + bottom) > 0 ? target.height / (top + bottom) : 1.0f);
    const float dx[4] = {0, left * capsX, target.width - right * capsX, target.width};
    // Falls while sy rises, so index 0 is the top edge in both and a row pairs the same strip.
    const float dy[4] = {target.height, target.height - top * capsY, bottom * capsY, 0};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Strips without area are skipped, such as the middle column of a panel just as wide
            // as its caps.
            if (dx[col + 1] - dx[col] <= 0 || dy[row] - dy[row + 1] <= 0) continue;
            if (sx[col + 1] - sx[col] <= 0 || sy[row + 1] - sy[row] <= 0) continue;
            Slice s;
            s.positions[0] = {dx[col], dy[row + 1]};
            s.positions[1] = {dx[col + 1], dy[row + 1]};
            s.positions[2] = {dx[col + 1], dy[row]};
            s.positions[3] = {dx[col], dy[row]};
            s.texCoords[0] = frame_->texCoordAt(sx[col], sy[row + 1]);
            s.texCoords[1] = frame_->texCoordAt(sx[col + 1], sy[row + 1]);
            s.texCoords[2] = frame_->texCoordAt(sx[col + 1], sy[row]);
            s.texCoords[3] = frame_->texCoordAt(sx[col], sy[row]);
            slices_.push_back(s);
        }
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    if (!frame_ || !frame_->getTexture() || frame_->getTexture()->isEmpty() || opacity == 0) return;
    Color4B tint(getColor(), opacity);
    for (const Slice& s : slices_) {
        Vertex quad[4];
        // Slices stay in node space and are transformed on each draw, so moving or fading the node
        // needs no rebuild.
        for (int i = 0; i < 4; ++i) quad[i] = {transform.apply(s.positions[i]), tint, s.texCoords[i]};
        renderer.drawQuad(*frame_->getTexture(), quad, BlendMode::Alpha);
    }
}

}  // namespace engine
