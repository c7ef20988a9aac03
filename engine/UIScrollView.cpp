/*
 * Moves a container inside a clipped view by drag, by glide after release, or by a short animation
 * to a given offset. A press stops both kinds of motion and records the starting point; moves past
 * the threshold shift the container and collect timed samples, from which the release takes the
 * glide's starting speed. The per-frame update advances the clock those samples are stamped with,
 * then the animation or the glide. The container is assumed to exist everywhere, which the
 * constructor sees to and setContainer keeps true by ignoring null.
 */
#include "engine/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Touch.h"

namespace engine::ui {

namespace {
constexpr float kDragThreshold = 8.0f;     // points the finger moves before the content follows it
constexpr double kSpeedWindow = 0.1;       // the release speed is taken over this last stretch of time
constexpr float kGlideDecay = 3.0f;        // per second: speed falls to e^-3 in one second
constexpr float kGlideStopSpeed = 10.0f;   // points per second below which gliding stops
constexpr float kAnimatedOffsetTime = 0.2f;
}  // namespace

RefPtr<ScrollView> ScrollView::create() { return RefPtr<ScrollView>(new ScrollView()); }

RefPtr<ScrollView> ScrollView::create(const Size& viewSize, Node* container) {
    RefPtr<ScrollView> view = create();
    view->setViewSize(viewSize);
    if (container) view->setContainer(container);
    return view;
}

ScrollView::ScrollView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
    setContainer(Node::create());
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();  // again after a cleanup while off stage
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    container_ = container;
    container_->setAnchorPoint({0, 0});
    addChild(container_);
}

void ScrollView::setInnerContainerSize(const Size& size) { container_->setContentSize(size); }

Vec2 ScrollView::alongAxes(const Vec2& v) const {
    bool h = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    bool vert = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    // Zeroing the locked axis also keeps sideways movement from counting towards the drag
    // threshold.
    return {h ? v.x : 0.0f, vert ? v.y : 0.0f};
}

Vec2 ScrollView::minContainerOffset() const {
    Size content = container_->getScaledSize();
    const Size& view = getContentSize();
    // For a view 300 high and content 1000 high the lowest y is -700, which puts the tops
    // together. Content 100 high gives 200, so the result can be positive. The x value is held at
    // 0 when the content is narrower than the view.
    return {std::min(view.width - content.width, 0.0f), view.height - content.height};
}

Vec2 ScrollView::maxContainerOffset() const {
    Vec2 lo = minContainerOffset();
    // For short content this equals the minimum, so the vertical range shrinks to one point. It
    // also keeps the low bound from exceeding the high one, which std::clamp requires.
    return {0.0f, std::max(lo.y, 0.0f)};
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    gliding_ = false;
    if (!animated) {
        animating_ = false;
        container_->setPosition(offset);
        return;
    }
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animElapsed_ = 0.0f;
}

// The y axis points up, so the top of the content shows at the lowest offset.
void ScrollView::jumpToTop() { setContentOffset({getContentOffset().x, minContainerOffset().y}); }

void ScrollView::jumpToBottom() { setContentOffset({getContentOffset().x, maxContainerOffset().y}); }

void ScrollView::update(float dt) {
    clock_ += dt;
    if (animating_) {
        animElapsed_ += dt;
        float t = std::min(animElapsed_ / kAnimatedOffsetTime, 1.0f);
        container_->setPosition(animFrom_ + (animTo_ - animFrom_) * t);
        if (t >= 1.0f) animating_ = false;
    }
    if (!gliding_) return;
    Vec2 wanted = getContentOffset() + velocity_ * dt;
    Vec2 next = clampOffset(wanted);
    container_->setPosition(next);
    // The exponential makes the slowing independent of the frame rate: two half steps multiply to
    // the same factor as one whole step. A speed of 1000 falls to about 50 after one second.
    velocity_ = velocity_ * std::exp(-kGlideDecay * dt);
    // A clamped step means an edge was reached, which ends the glide on both axes at once.
    if (!(next == wanted) || velocity_.length() < kGlideStopSpeed) gliding_ = false;
}

// --- touches --------------------------------------------------------------------------------------

void ScrollView::handlePress(Touch* touch) {
    // A second finger is ignored until the first one is released.
    if (pressed_) return;
    gliding_ = animating_ = false;  // a touch stops the content where it is
    pressed_ = true;
    dragging_ = false;
    touchId_ = touch->getId();
    touchStart_ = touch->getLocation();
    offsetAtPress_ = getContentOffset();
    samples_.clear();
}

void ScrollView::handleMove(Touch* touch, Widget* sender) {
    if (!pressed_ || touch->getId() != touchId_ || direction_ == Direction::NONE) return;
    Vec2 moved = alongAxes(touch->getLocation() - touchStart_);
    if (!dragging_) {
        if (moved.length() <= kDragThreshold) return;
        dragging_ = true;
        if (sender && sender != this) sender->cancelTouchForContainer();
    }
    // The movement is counted from the press, threshold included, so the content catches up with
    // the finger when the drag begins.
    container_->setPosition(clampOffset(offsetAtPress_ + moved));
    // Stores the offset after clamping, so a finger pushing against an edge builds up no speed.
    samples_.push_back({clock_, getContentOffset()});
    // Keep one sample from before the window, so the speed spans the whole window.
    while (samples_.size() > 1 && samples_[1].time <= clock_ - kSpeedWindow) samples_.pop_front();
}

Vec2 ScrollView::releaseVelocity() const {
    // Measured from the latest sample at least a window old (or the first one): a finger that stood
    // still before lifting has moved nothing since then, so it gives no speed.
    const Sample* ref = samples_.empty() ? nullptr : &samples_.front();
    // Samples are in time order, so the last match is the newest one that is old enough. At clock
    // 1.0 with samples at 0.88 and 0.95, the one at 0.88 is taken; 24 points moved since then make
    // 200 points per second.
    for (const Sample& s : samples_) {
        if (s.time <= clock_ - kSpeedWindow) ref = &s;
    }
    // A drag that began and ended within one frame has no elapsed time to divide by, so it yields
    // no speed.
    if (!ref || clock_ - ref->time <= 0.0) return {};
    return (getContentOffset() - ref->offset) / static_cast<float>(clock_ - ref->time);
}

void ScrollView::handleRelease(Touch* touch) {
    if (!pressed_ || touch->getId() != touchId_) return;
    pressed_ = false;
    // A press that never became a drag leaves the content where the press stopped it.
    if (!dragging_) return;
    dragging_ = false;
    velocity_ = releaseVelocity();
    gliding_ = inertia_ && velocity_.length() >= kGlideStopSpeed;
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN: handlePress(touch); break;
        case TouchEventType::MOVED: handleMove(touch, sender); break;
        case TouchEventType::ENDED:
        // A cancelled drag is treated like a lifted finger and may glide on too.
        case TouchEventType::CANCELED: handleRelease(touch); break;
    }
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!Layout::onTouchBegan(touch)) return false;
    handlePress(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    Layout::onTouchMoved(touch);
    handleMove(touch, this);
}

void ScrollView::onTouchEnded(Touch* touch) {
    Layout::onTouchEnded(touch);
    handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Layout::onTouchCancelled(touch);
    handleRelease(touch);
}

}  // namespace engine::ui
