// A clipped view onto a larger container that the player drags (vertically unless told otherwise).
//
// The content offset is the container's position in the view (its anchor is set to (0, 0)). Drags keep
// it within bounds: vertically between "the container's top at the view's top" and "its bottom at the
// view's bottom" (a container shorter than the view stays top-aligned); horizontally between "right
// edges together" and "left edges together". setContentOffset from code is taken as given. On release
// the content glides on with the finger's speed and slows down (inertia, on by default), driven by the
// per-frame update (dt). A drag that began on a button takes the touch from the button.
#pragma once

#include <deque>

#include "engine/UILayout.h"

namespace engine::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static RefPtr<ScrollView> create();
    // A view of viewSize onto container (a new empty node when null).
    static RefPtr<ScrollView> create(const Size& viewSize, Node* container = nullptr);

    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }
    void setContainer(Node* container);
    Node* getContainer() const { return container_.get(); }
    void setInnerContainerSize(const Size& size);

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setInertiaEnabled(bool enabled) { inertia_ = enabled; }
    bool isInertiaEnabled() const { return inertia_; }

    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const { return container_->getPosition(); }
    // The bounds that drags and the jumps keep to.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void jumpToTop();
    void jumpToBottom();
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return gliding_ || animating_; }

    void onEnter() override;
    void update(float dt) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    ScrollView();
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    struct Sample {
        double time;
        Vec2 offset;
    };

    void handlePress(Touch* touch);
    void handleMove(Touch* touch, Widget* sender);
    void handleRelease(Touch* touch);
    Vec2 alongAxes(const Vec2& v) const;
    Vec2 clampOffset(const Vec2& offset) const;
    Vec2 releaseVelocity() const;

    RefPtr<Node> container_;
    Direction direction_ = Direction::VERTICAL;
    bool inertia_ = true;

    double clock_ = 0.0;  // sum of the frame steps seen, for the release speed
    bool pressed_ = false;
    bool dragging_ = false;
    int touchId_ = -1;
    Vec2 touchStart_;
    Vec2 offsetAtPress_;
    std::deque<Sample> samples_;  // recent offsets while dragging

    bool gliding_ = false;
    Vec2 velocity_;  // points per second
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animElapsed_ = 0.0f;
};

}  // namespace engine::ui
