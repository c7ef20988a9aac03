// Delivers touches, keys and typed text to listeners.
//
// Touch order: listeners with a negative fixed priority first (lowest first), then scene-graph
// listeners from the node drawn on top down to the one drawn first, then positive fixed priorities.
// A listener whose node is not running (not in the running scene, or its scene has left) hears nothing.
// A one-by-one listener that claims a touch in onTouchBegan gets its moved / ended / cancelled; if it
// swallows, no listener after it sees that touch at all. Listeners may be added or removed while an
// event is being delivered.
//
// Keys go to keyboard listeners in the same order; a listener may claim the key it is hearing
// (claimKey), and then no listener after it hears that press or release. A node that grabs the
// keyboard (a form being typed into) hears every key alone while it is running: only listeners of that
// node and of nodes under it get keys, and a key pressed during the grab has its release kept from the
// others too, even when the grab ended on the press.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/KeyCode.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's place).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    size_t listenerCount() const { return listeners_.size(); }

    // Raw input, in design points. The dispatcher tracks touches by id.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id);
    // A tap: began and ended at one point.
    void tap(const Vec2& location, int id = 0);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // Called by a keyboard listener while it hears a key: listeners after it do not hear this event.
    void claimKey() { keyClaimed_ = true; }
    // Keys go to this node's listeners (and its descendants') alone until released or the node leaves.
    void grabKeyboard(Node* node);
    void releaseKeyboard(const Node* node);
    void textInput(const std::string& utf8);

    // Off while a scene transition runs: nothing is delivered and touches in progress are cancelled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void clear();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };

    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Type type) const;
    void dispatchTouch(Phase phase, Touch& touch);
    bool listens(const EventListener& l) const;
    // Whether the keyboard listener hears keys now, given the grab.
    bool hearsKeys(const EventListener& l, bool grabbed) const;
    Node* activeGrab() const;
    void dispatchKey(KeyCode key, bool pressed, bool grabbed);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, std::unique_ptr<Touch>> touches_;
    WeakRef<Node> grab_;
    std::vector<KeyCode> heldInGrab_;  // pressed while a node held the keyboard: their releases stay there
    bool keyClaimed_ = false;
    bool enabled_ = true;
};

}  // namespace engine
