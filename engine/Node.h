// The scene-graph node: transform, z-ordered children, visibility, tags, names, user data, and the
// hooks for scheduling, actions and input that every visible thing in the game builds on.
//
// Ownership: a parent holds a reference to each child (RefPtr); addChild retains, removeChild releases.
// Children are kept sorted by local z-order, equal z in the order they were added, so drawing and
// touch priority are stable. Coordinates are design points with the origin at the bottom left.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    ~Node() override;

    // --- tree -------------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup: also stops the child's actions, timers and input listeners (recursively).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The scene this node is attached to (nullptr when detached).
    Scene* getScene() const;

    // --- transform --------------------------------------------------------------------------------
    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Position given as a fraction of the parent's content size.
    void setNormalizedPosition(const Vec2& p);

    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }

    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    // Content size times scale: the size the node takes in its parent.
    Size getScaledSize() const { return {contentSize_.width * scaleX_, contentSize_.height * scaleY_}; }
    // The node's rectangle in its parent's coordinates (unrotated).
    Rect getBoundingBox() const;

    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The uniform scale (the horizontal one when they differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Clockwise, in degrees, about the anchor.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    // Turn about the vertical axis through the anchor, in degrees: at 90 the node is seen edge-on.
    void setTurnAngle(float degrees) { turnAngle_ = degrees; }
    float getTurnAngle() const { return turnAngle_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- look -------------------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Opacity cascades: a child is drawn with its own opacity times its parent's.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // --- identity ---------------------------------------------------------------------------------
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(std::any data) { userData_ = std::move(data); }
    const std::any& getUserData() const { return userData_; }

    // --- life cycle -------------------------------------------------------------------------------
    // Called when the node (through its ancestors) is attached to the running scene, and when it is
    // detached. Overrides must call the base version.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions, timers and listeners of this node and its descendants.
    virtual void cleanup();

    // --- scheduling (runs only while the node is running) -----------------------------------------
    virtual void update(float dt) { (void)dt; }
    void scheduleUpdate();
    void unscheduleUpdate();
    // interval 0 = every frame.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // --- actions ----------------------------------------------------------------------------------
    // Runs an action on this node; it is paused while the node is not running (not in the running
    // scene) and goes on when the node enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- drawing ----------------------------------------------------------------------------------
    // Walks the subtree in draw order; const: drawing never changes state.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const;
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const;

    // Visits the subtree in draw order (children with negative z, the node, the rest), calling fn on
    // every node reached; used for touch priority. Invisible subtrees are skipped when onlyVisible.
    void walkInDrawOrder(const std::function<void(Node*)>& fn, bool onlyVisible) const;

protected:
    Node();

private:
    void insertChild(Node* child, int z);
    void detachChild(size_t index, bool cleanup);
    void sortChildren();

    Node* parent_ = nullptr;  // not owned: the parent holds us
    std::vector<RefPtr<Node>> children_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    float turnAngle_ = 0.0f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;

    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    std::any userData_;
    bool running_ = false;
    bool pendingNormalizedPosition_ = false;
    Vec2 normalizedPosition_;
};

}  // namespace engine
