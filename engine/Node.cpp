/*
 * Keeps a tree of nodes that is drawn, measured and switched on or off as a whole. Children are
 * added only through insertChild and taken out only through detachChild, which keep children_,
 * parent_ and the running state in step; sortChildren gives the order that visit and
 * walkInDrawOrder rely on. Timers, actions and listeners sit in the Director's managers under the
 * node's address: onEnter resumes them, onExit pauses them, cleanup and the destructor remove
 * them. Timers and actions added while running_ is false start paused.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

namespace {
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Anything still registered for this node must go with it, so nothing ever calls a dead node.
    auto& director = Director::getInstance();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
    // A child may outlive its parent through another reference, and must not keep a pointer to
    // freed memory.
    for (auto& child : children_) child->parent_ = nullptr;
}

// --- tree -----------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    if (child->parent_) {
        log("addChild: node already has a parent; detaching it first");
        child->removeFromParentAndCleanup(false);
    }
    RefPtr<Node> keep(child);
    child->parent_ = this;
    child->localZOrder_ = z;
    // The newest number puts the child after its equals in z, even when it returns to a parent it
    // had before.
    child->orderOfArrival_ = nextOrderOfArrival();
    children_.push_back(keep);
    sortChildren();
    // A fraction set before there was a parent is worked out now, so onEnter already sees the real
    // position.
    if (child->pendingNormalizedPosition_) child->setNormalizedPosition(child->normalizedPosition_);
    if (running_) child->onEnter();
}

void Node::sortChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        // Lower z first, then arrival: z 0 (arrival 5), z -1 (arrival 6) and z 0 (arrival 7) end
        // up in the order 6, 5, 7.
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // keeps it alive through onExit
    // onExit and cleanup run while parent_ is still set, so overrides can still reach the parent
    // and the scene.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // The list may have changed during onExit (a child removing siblings); find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so a caller without one of its own must not use the
    // node afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_) {
        // Looks at direct children only, in sorted order: when a tag is used twice, the lower z or
        // the earlier arrival is found.
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    // An unchanged z must stop here, because the new arrival number below moves the node in front
    // of its equals. A node going from 0 to 5 is drawn over the children already at 5.
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) {
        orderOfArrival_ = nextOrderOfArrival();
        parent_->sortChildren();
    }
}

// --- transform ------------------------------------------------------------------------------------

void Node::setNormalizedPosition(const Vec2& p) {
    normalizedPosition_ = p;
    if (!parent_) {
        pendingNormalizedPosition_ = true;
        return;
    }
    pendingNormalizedPosition_ = false;
    const Size& ps = parent_->getContentSize();
    // Worked out once: {0.5, 0.25} in an 800 by 600 parent gives {400, 150}. Node does not redo it
    // when the parent's size changes.
    position_ = {p.x * ps.width, p.y * ps.height};
}

Rect Node::getBoundingBox() const {
    Vec2 a = getAnchorPointInPoints();
    // Position {100, 50}, anchor {0.5, 0.5}, size 40 by 20 and scale 2 give a rectangle from {60,
    // 30}, 80 by 40. The turn angle is left out too.
    return Rect(position_.x - a.x * scaleX_, position_.y - a.y * scaleY_, contentSize_.width * scaleX_,
                contentSize_.height * scaleY_);
}

// The turn only scales the width by its cosine: 60 degrees halves it, and past 90 it goes
// negative, which mirrors the node.
AffineTransform Node::getNodeToParentTransform() const {
    // parent <- translate(position) * rotate * scale(turn) * translate(-anchor)
    float sx = scaleX_ * std::cos(turnAngle_ * kDegToRad);
    float sy = scaleY_;
    float rad = -rotation_ * kDegToRad;  // clockwise
    float cr = std::cos(rad), sr = std::sin(rad);
    Vec2 a = getAnchorPointInPoints();
    AffineTransform t;
    t.a = cr * sx;
    t.b = sr * sx;
    t.c = -sr * sy;
    t.d = cr * sy;
    // Chosen so that the anchor lands on position_: applying the finished matrix to a cancels the
    // bracket.
    t.tx = position_.x - (t.a * a.x + t.c * a.y);
    t.ty = position_.y - (t.b * a.x + t.d * a.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// --- life cycle -----------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the loop, so a child added to this node during it gets its onEnter from
    // insertChild.
    running_ = true;
    auto& director = Director::getInstance();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
    director.getEventDispatcher().resumeEventListenersForTarget(this);
    // Copy: a child's onEnter may add or remove siblings.
    auto children = children_;
    for (auto& c : children) {
        // The copy can be out of date: a child removed meanwhile has another parent_, and one
        // taken out and added again has already entered.
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

// Descendants leave first, while this node still counts as running. Things are paused, not
// removed, so a node detached without cleanup can go on when it enters again.
void Node::onExit() {
    auto children = children_;
    for (auto& c : children) {
        if (c->running_) c->onExit();
    }
    auto& director = Director::getInstance();
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
    director.getEventDispatcher().pauseEventListenersForTarget(this);
    running_ = false;
}

// Leaves the tree and running_ alone. Descendants are covered whether or not they ever entered,
// since their paused timers and actions are registered too.
void Node::cleanup() {
    auto& director = Director::getInstance();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
    auto children = children_;
    for (auto& c : children) c->cleanup();
}

// --- scheduling -----------------------------------------------------------------------------------

void Node::scheduleUpdate() { Director::getInstance().getScheduler().scheduleUpdate(this, 0, !running_); }

void Node::unscheduleUpdate() { Director::getInstance().getScheduler().unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Director::getInstance().getScheduler().schedule(std::move(callback), this, interval, Scheduler::kRepeatForever,
                                                    0.0f, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Director::getInstance().getScheduler().schedule(std::move(callback), this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance().getScheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance().getScheduler().isScheduled(key, this);
}

// --- actions --------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Paused until the node enters a running scene; code that must animate a node outside any scene
    // (the toast on the notification node) adds the action through the action manager directly.
    Director::getInstance().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance().getActionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { Director::getInstance().getActionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance().getActionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- drawing --------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const {
    if (!visible_) return;
    AffineTransform t = parentTransform.concat(getNodeToParentTransform());
    // Whole-number arithmetic that rounds down: 128 under a parent of 128 gives 16384 / 255 = 64,
    // while 255 on either side leaves the other value unchanged.
    auto opacity = static_cast<uint8_t>(static_cast<unsigned>(opacity_) * parentOpacity / 255u);
    size_t i = 0;
    // Stopping at the first child with z 0 or more works only because the list is sorted; i is
    // kept so the second loop goes on from there.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, t, opacity);
    draw(renderer, t, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t, opacity);
}

void Node::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    (void)renderer;
    (void)transform;
    (void)opacity;
}

// Reads children_ directly, not a copy, so fn must not add, remove or reorder children. The last
// node passed to fn is the one drawn on top.
void Node::walkInDrawOrder(const std::function<void(Node*)>& fn, bool onlyVisible) const {
    if (onlyVisible && !visible_) return;
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->walkInDrawOrder(fn, onlyVisible);
    fn(const_cast<Node*>(this));
    for (; i < children_.size(); ++i) children_[i]->walkInDrawOrder(fn, onlyVisible);
}

}  // namespace engine
