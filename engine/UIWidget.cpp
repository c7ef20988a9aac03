/*
 * Turns raw touches into press states and callbacks for one widget, and draws the widget's own
 * images behind its children. Entering the scene registers a listener whose lambdas call the four
 * touch handlers. A touch is claimed only if canTakeTouchAt passes; it then updates the highlight,
 * runs the callback and climbs the widget ancestors. An ancestor can answer with
 * cancelTouchForContainer, whose flag mutes the widget until the next touch or simulated tap
 * begins. The highlight at release decides between ENDED and CANCELED.
 */
#include "engine/UIWidget.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace engine::ui {

RefPtr<Widget> Widget::create() { return RefPtr<Widget>(new Widget()); }

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

// The listener's lambdas hold a plain `this`, so it has to leave the dispatcher before the widget
// is gone.
Widget::~Widget() { unregisterListener(); }

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) setHighlighted(false);
}

// While the widget is outside the scene, switching on only sets the flag; onEnter registers the
// listener later.
void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!enabled) unregisterListener();
    else if (isRunning()) registerListener();
}

void Widget::setSwallowTouches(bool swallow) {
    // Stored as well as passed on, because registerListener sets up each new listener from it.
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore) log("ui::Widget: ignoring the anchor for positioning is not supported; the anchor is honoured");
}

void Widget::registerListener() {
    // A listener that is still registered is left alone, so a second call cannot report a touch
    // twice; one that has dropped out is replaced.
    if (listener_ && listener_->isRegistered()) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    Director::getInstance().getEventDispatcher().removeEventListener(listener_);
    listener_ = nullptr;
}

void Widget::onEnter() {
    Node::onEnter();
    // The own images are not in getChildren(), so entering, leaving, cleanup and drawing must each
    // reach them separately.
    for (auto& p : protected_) {
        if (!p.node->isRunning()) p.node->onEnter();
    }
    if (touchEnabled_) registerListener();
}

void Widget::onExit() {
    setHighlighted(false);
    for (auto& p : protected_) {
        if (p.node->isRunning()) p.node->onExit();
    }
    Node::onExit();
}

void Widget::cleanup() {
    for (auto& p : protected_) p.node->cleanup();
    Node::cleanup();
}

// --- own images -----------------------------------------------------------------------------------

void Widget::addProtectedChild(Node* node, int z) {
    if (!node) return;
    // upper_bound places a new image after those of equal z, so it is drawn over them: with z
    // values 0, 0, 5, another 0 lands at index 2.
    auto pos = std::upper_bound(protected_.begin(), protected_.end(), z,
                                [](int v, const ProtectedChild& c) { return v < c.z; });
    protected_.insert(pos, ProtectedChild{node, z});
    if (isRunning()) node->onEnter();
}

void Widget::removeProtectedChild(Node* node) {
    auto it = std::find_if(protected_.begin(), protected_.end(), [&](const ProtectedChild& c) { return c.node == node; });
    if (it == protected_.end()) return;
    // Erasing the entry drops the list's reference; this one keeps the node alive through onExit
    // and cleanup.
    RefPtr<Node> keep = it->node;
    protected_.erase(it);
    if (keep->isRunning()) keep->onExit();
    keep->cleanup();
}

void Widget::removeAllProtectedChildren() {
    while (!protected_.empty()) removeProtectedChild(protected_.back().node);
}

// --- drawing --------------------------------------------------------------------------------------

Rect Widget::worldBounds(const AffineTransform& t, const Size& size) {
    // All four corners are needed once the transform rotates: a 10 by 4 rectangle turned a quarter
    // counterclockwise has corners (0,0), (0,10), (-4,10), (-4,0), which gives Rect(-4, 0, 4, 10).
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({size.width, size.height}),
                       t.apply({0, size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Widget::getClipRect(Rect&) const { return false; }

void Widget::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const {
    if (!isVisible()) return;
    AffineTransform t = parentTransform.concat(getNodeToParentTransform());
    // Opacities multiply as fractions of 255: 128 under a parent's 128 gives 16384 / 255 = 64.
    auto opacity = static_cast<uint8_t>(static_cast<unsigned>(getOpacity()) * parentOpacity / 255u);
    Rect clip;
    bool clipping = getClipRect(clip);
    if (clipping) renderer.pushClip(worldBounds(t, getContentSize()));
    for (const auto& p : protected_) p.node->visit(renderer, t, opacity);
    const auto& children = getChildren();
    size_t i = 0;
    // The index carries over to the second loop, so children with negative z go under draw() and
    // the rest over it. This relies on the children being sorted by z.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, t, opacity);
    draw(renderer, t, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, t, opacity);
    if (clipping) renderer.popClip();
}

// --- touches --------------------------------------------------------------------------------------

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    }
    return nullptr;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Widget::isInsideClippingAncestors(const Vec2& worldPoint) const {
    for (Widget* w = getWidgetParent(); w; w = w->getWidgetParent()) {
        Rect clip;
        if (w->getClipRect(clip) && !clip.containsPoint(worldPoint)) return false;
    }
    return true;
}

// The walk starts at the node itself, so a node that is a clipping widget is tested against its
// own rectangle too. With no widget above it, nothing clips and the answer is true.
bool Widget::isShownThroughClipping(const Node* node, const Vec2& worldPoint) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (auto* w = dynamic_cast<const Widget*>(n)) {
            Rect clip;
            if (w->getClipRect(clip) && !clip.containsPoint(worldPoint)) return false;
            return w->isInsideClippingAncestors(worldPoint);
        }
    }
    return true;
}

bool Widget::isTappable() const {
    // canTakeTouchAt does not look at this flag, since a real touch arrives through the listener;
    // a simulated tap has to ask.
    if (!touchEnabled_) return false;
    const Size& s = getContentSize();
    return canTakeTouchAt(convertToWorldSpace({s.width / 2, s.height / 2}));
}

bool Widget::tapAtCentre() {
    if (!isTappable()) return false;
    RefPtr<Widget> keep(this);
    cancelledByContainer_ = false;
    setHighlighted(true);
    fireTouchEvent(TouchEventType::BEGAN);
    setHighlighted(false);
    fireTouchEvent(TouchEventType::ENDED);
    return true;
}

bool Widget::canTakeTouchAt(const Vec2& worldPoint) const {
    if (!isRunning() || !enabled_) return false;
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* w = dynamic_cast<const Widget*>(n); w && !w->isEnabled()) return false;
    }
    return hitTest(worldPoint) && isInsideClippingAncestors(worldPoint);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onPressStateChanged();
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    RefPtr<Widget> keep(this);
    // The copy lets the callback install another one through addTouchEventListener without
    // destroying the function that is still running.
    TouchCallback callback = touchCallback_;
    callback(this, type);
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (!propagate_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Handed on with the widget that took the touch, so a container further up can cancel it.
    if (!propagate_) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::cancelTouchForContainer() {
    if (cancelledByContainer_) return;
    // Set before the callback runs, so a repeated call from inside it returns at once and CANCELED
    // is reported once.
    cancelledByContainer_ = true;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!canTakeTouchAt(touch->getLocation())) return false;
    RefPtr<Widget> keep(this);
    cancelledByContainer_ = false;
    setHighlighted(true);
    fireTouchEvent(TouchEventType::BEGAN);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    RefPtr<Widget> keep(this);
    if (!cancelledByContainer_) {
        setHighlighted(hitTest(touch->getLocation()) && isInsideClippingAncestors(touch->getLocation()));
        fireTouchEvent(TouchEventType::MOVED);
    }
    // Moves keep climbing even after a takeover, because the container follows the drag through
    // them while this widget stays quiet.
    propagateTouchEvent(TouchEventType::MOVED, touch);
}

void Widget::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this);
    // Ancestors hear of the release first, as one may take the touch over here; CANCELED has then
    // been reported already and nothing may follow it.
    propagateTouchEvent(TouchEventType::ENDED, touch);
    if (cancelledByContainer_) return;
    // Read before the highlight is cleared: a finger that slid off left it false in onTouchMoved,
    // so its release reports CANCELED.
    bool onIt = highlighted_;
    setHighlighted(false);
    fireTouchEvent(onIt ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch) {
    RefPtr<Widget> keep(this);
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    if (cancelledByContainer_) return;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

}  // namespace engine::ui
