/*
 * Fits the design area into the frame at one uniform scale and centres it. Both size setters rerun
 * recompute, and the viewport and the two point conversions read the scale and offset it stores.
 * The conversions also flip y, since pixels count from the top and design points from the bottom.
 */
#include "engine/GLView.h"

#include <algorithm>

namespace engine {

void GLView::setFrameSize(const Size& pixels) {
    frameSize_ = pixels;
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;
    designSize_ = {width, height};
    recompute();
}

void GLView::setFullscreen(bool on) { fullscreen_ = fullscreenSwitch_ ? fullscreenSwitch_(on) : on; }

void GLView::recompute() {
    if (designSize_.width <= 0 || designSize_.height <= 0) {
        scale_ = 1.0f;
        offset_ = {};
        return;
    }
    // A 1136x640 design in a 2272x1440 frame gives min(2, 2.25) = 2 and the offset (0, 80).
    scale_ = std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
    // An empty frame would give 0, and pixelToDesign divides by the scale.
    if (scale_ <= 0) scale_ = 1.0f;
    offset_ = {(frameSize_.width - designSize_.width * scale_) / 2, (frameSize_.height - designSize_.height * scale_) / 2};
}

Rect GLView::getViewportInPixels() const {
    return Rect(offset_.x, offset_.y, designSize_.width * scale_, designSize_.height * scale_);
}

Vec2 GLView::pixelToDesign(const Vec2& pixel) const {
    float x = (pixel.x - offset_.x) / scale_;
    float yFromTop = (pixel.y - offset_.y) / scale_;
    return {x, designSize_.height - yFromTop};
}

Vec2 GLView::designToPixel(const Vec2& point) const {
    return {offset_.x + point.x * scale_, offset_.y + (designSize_.height - point.y) * scale_};
}

}  // namespace engine
