// The base of the touchable widgets (buttons, layouts, page and scroll views), in namespace engine::ui.
//
// Touch phases: a touch-enabled widget listens with one one-by-one listener at its own scene-graph
// priority (swallowing by default). A touch that begins on it (inside its content rectangle, inside
// every clipping ancestor, with every ancestor visible and every widget ancestor enabled) is claimed and
// reported as BEGAN; moves as MOVED; the release as ENDED when the finger is still on the widget,
// otherwise CANCELED; a cancelled touch as CANCELED. Callbacks run on the main thread with the widget
// kept alive, so they may remove it.
//
// Containers: each phase is also handed to the nearest widget ancestor (interceptTouchEvent). A page or
// scroll view uses that to take over a drag that began on a button; the button then reports CANCELED
// and nothing more for that touch.
//
// Widgets draw their own images (a button's pictures, a layout's background) under their children
// without making them children, so getChildren() holds only what the caller added.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Node.h"

namespace engine {
class Touch;
}

namespace engine::ui {

// Where a widget's picture comes from: a picture file, or a frame of the sprite-frame cache.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static RefPtr<Widget> create();
    ~Widget() override;

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }

    // A disabled widget (or one under a disabled widget) takes no touch.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether touch phases are handed to the widget ancestors (on by default).
    void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
    bool isPropagateTouchEvents() const { return propagate_; }
    // True while a touch that began on the widget is on it.
    bool isHighlighted() const { return highlighted_; }

    // Whether the world point is on the widget's content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Whether the point is inside every clipping ancestor.
    bool isInsideClippingAncestors(const Vec2& worldPoint) const;
    // Whether a point of `node` (any node) at this world point is drawn: inside the clipping widget
    // nearest above it and every clipping widget above that.
    static bool isShownThroughClipping(const Node* node, const Vec2& worldPoint);
    // Whether a tap at the widget's centre would begin on it now (running, shown, enabled, touch on).
    bool isTappable() const;
    // What a tap at the widget's centre does (BEGAN then ENDED, the pressed picture shown meanwhile),
    // for the keyboard and the gamepad; false, and nothing happens, when it is not tappable.
    bool tapAtCentre();

    // Our nodes always place themselves by their anchor; the call exists for code written against
    // engines where that is optional. Asking to ignore the anchor is not supported and is logged.
    void ignoreAnchorPointForPosition(bool ignore);

    // A child widget's touch phase; the default hands it on to this widget's own widget ancestor.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // A container took over the touch in progress: report CANCELED now and stay quiet until it ends.
    void cancelTouchForContainer();

    Widget* getWidgetParent() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const override;

protected:
    Widget();

    // The widget's own images, drawn under its children in z order; not children.
    void addProtectedChild(Node* node, int z = 0);
    void removeProtectedChild(Node* node);
    void removeAllProtectedChildren();

    // A clipping widget gives its rectangle in world coordinates.
    virtual bool getClipRect(Rect& worldRect) const;
    // The highlight changed (a button swaps its pictures).
    virtual void onPressStateChanged() {}

    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // Whether a touch at the world point may begin on this widget.
    bool canTakeTouchAt(const Vec2& worldPoint) const;
    void fireTouchEvent(TouchEventType type);
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void setHighlighted(bool highlighted);

    // The axis-aligned world rectangle of the content rectangle under transform.
    static Rect worldBounds(const AffineTransform& transform, const Size& size);

private:
    void registerListener();
    void unregisterListener();

    struct ProtectedChild {
        RefPtr<Node> node;
        int z;
    };

    TouchCallback touchCallback_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    std::vector<ProtectedChild> protected_;
    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool highlighted_ = false;
    bool cancelledByContainer_ = false;  // the current touch was taken over by a container
};

}  // namespace engine::ui
