// Input listeners: one-by-one touch listeners (began / moved / ended / cancelled, with swallowing) and
// keyboard listeners. They are registered with the event dispatcher, usually with the scene-graph
// priority of a node: the node drawn on top is asked first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Ref.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, TextInput };

    Type getType() const { return type_; }
    // A disabled listener hears nothing until enabled again.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Set by the dispatcher.
    Node* getAssociatedNode() const { return node_; }
    bool isRegistered() const { return registered_; }
    bool isPaused() const { return paused_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;  // not owned; listeners are removed when their node is cleaned up or dies
    int fixedPriority_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();

    // Returns true to claim the touch: only claimed touches get moved / ended / cancelled.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    // A claimed touch goes to no listener below this one.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
    std::vector<int> claimed_;  // ids of the touches this listener took
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

// Typed text (UTF-8), for text fields.
class EventListenerTextInput : public EventListener {
public:
    static RefPtr<EventListenerTextInput> create();

    std::function<void(const std::string& utf8)> onText;

private:
    EventListenerTextInput() : EventListener(Type::TextInput) {}
};

}  // namespace engine
