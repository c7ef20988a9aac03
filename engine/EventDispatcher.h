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
// node and of nodes under it get keys, and a key pressed during the grab has its release (and its
// repeats) kept from the others too, even when the grab ended on the press.
//
// Raw input (the calls below, from a backend, a script or a test) passes the input hook first when
// one is set, and only input the dispatcher would act on: nothing while it is off, no move, end or
// cancel of a touch it does not track. The hook sees the event and says whether it is delivered, so a
// recorder can write down exactly the input the scenes got, and a replay can keep the player's own
// input away while it delivers recorded input with deliver(). Cancels the dispatcher makes itself
// (switching off, a touch id begun again) do not pass the hook.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/InputEvent.h"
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
    void textInput(const std::string& utf8);
    // Called by a keyboard listener while it hears a key: listeners after it do not hear this event.
    void claimKey() { keyClaimed_ = true; }
    // Keys go to this node's listeners (and its descendants') alone until released or the node leaves.
    void grabKeyboard(Node* node);
    void releaseKeyboard(const Node* node);

    // One hook at a time, named by its owner: a second owner's hook replaces the first, and
    // clearInputHook(owner) removes the hook only if that owner set it.
    using InputHook = std::function<bool(const InputEvent& event)>;
    void setInputHook(const void* owner, InputHook hook);
    void clearInputHook(const void* owner);
    // Acts on event as on the raw call of its kind, past the hook.
    void deliver(const InputEvent& event);

    // Off while a scene transition runs: nothing is delivered and touches in progress are cancelled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void clear();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };

    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Type type) const;
    void dispatchTouch(Phase phase, Touch& touch);
    bool listens(const EventListener& l) const;
    void receive(const InputEvent& event);
    bool accepts(const InputEvent& event) const;
    void beginTouch(int id, const Vec2& location);
    void moveTouch(int id, const Vec2& location);
    void endTouch(int id, const Vec2& location);
    void cancelTouch(int id);
    void pressKey(KeyCode key);
    // Whether the keyboard listener hears keys now, given the grab.
    bool hearsKeys(const EventListener& l, bool grabbed) const;
    Node* activeGrab() const;
    void dispatchKey(KeyCode key, bool pressed, bool grabbed);
    void releaseKey(KeyCode key);
    void typeText(const std::string& utf8);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, std::unique_ptr<Touch>> touches_;
    WeakRef<Node> grab_;
    std::vector<KeyCode> heldInGrab_;  // pressed while a node held the keyboard: their releases stay there
    bool keyClaimed_ = false;
    bool enabled_ = true;
    const void* hookOwner_ = nullptr;
    InputHook hook_;
};

}  // namespace engine
