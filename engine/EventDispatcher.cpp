/*
 * Turns raw input into listener calls. Each public input method packs an InputEvent for receive,
 * which drops what cannot apply, offers the rest to the input hook, and passes it to deliver and
 * so to the touch, key or text handler. The handlers keep the state that spans events: touches
 * that are down, each touch listener's claims, and keys pressed during a keyboard grab. Every
 * dispatch works on a freshly sorted copy of the matching listeners, so callbacks may add or
 * remove listeners, and listens is asked again just before a listener is called.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        log("event listener registered twice; ignoring the second registration");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    // A listener added to a node that is not running starts paused and stays so until
    // resumeEventListenersForTarget is called for that node.
    listener->paused_ = !node->isRunning();
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->registered_) return;
    listener->node_ = nullptr;
    // 0 marks a listener ordered by its node, so a fixed priority of 0 is moved to 1; otherwise
    // orderedListeners would look up the draw position of a null node.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->registered_ = true;
    listener->paused_ = false;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    // Keeps the listener alive past the erase, so the two fields below can still be written.
    RefPtr<EventListener> keep = *it;
    listeners_.erase(it);
    keep->registered_ = false;
    keep->node_ = nullptr;
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    std::erase_if(listeners_, [&](const RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        l->node_ = nullptr;
        return true;
    });
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (auto& l : listeners_) {
        if (l->node_ == node) l->paused_ = true;
    }
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (auto& l : listeners_) {
        if (l->node_ == node) l->paused_ = false;
    }
}

// Asked right before each call rather than once per event, because an earlier listener's callback
// may have removed, disabled or paused this one, or taken its node off the scene.
bool EventDispatcher::listens(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_ || l.paused_) return false;
    if (l.node_ && !l.node_->isRunning()) return false;
    return true;
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(EventListener::Type type) const {
    // Draw order of every node the player can see: the running scene, then the notification node.
    std::unordered_map<const Node*, size_t> drawIndex;
    size_t next = 0;
    // Numbers nodes as they are drawn. The overlay is walked last and so has the highest numbers,
    // which puts its listeners ahead of the notification node's and the scene's.
    auto record = [&](Node* n) { drawIndex[n] = next++; };
    auto& director = Director::getInstance();
    if (Scene* scene = director.getRunningScene()) scene->walkInDrawOrder(record, false);
    if (Node* top = director.getNotificationNode()) top->walkInDrawOrder(record, false);
    if (Node* overlay = director.getOverlayNode()) overlay->walkInDrawOrder(record, false);

    std::vector<RefPtr<EventListener>> result;
    for (const auto& l : listeners_) {
        if (l->type_ != type) continue;
        // Nodes outside the three walked trees are left out, which also guarantees that the at()
        // lookup in the sort key finds its node.
        if (l->node_ && !drawIndex.count(l->node_)) continue;
        result.push_back(l);
    }
    // Pairs compare by group, then by value: priority -5 gives {0, -5}, a node drawn at index 7
    // gives {1, -7}, one at index 2 gives {1, -2}, and priority 3 gives {2, 3}. They are called in
    // that order, so the node drawn later hears first.
    auto key = [&](const RefPtr<EventListener>& l) -> std::pair<int, long long> {
        if (l->fixedPriority_ < 0) return {0, l->fixedPriority_};
        if (l->fixedPriority_ > 0) return {2, l->fixedPriority_};
        return {1, -static_cast<long long>(drawIndex.at(l->node_))};
    };
    // The stable sort keeps listeners with equal keys, such as two on one node, in the order they
    // were registered.
    std::stable_sort(result.begin(), result.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return result;
}

// Began is offered down the list, and a listener that returns true claims the touch id; later
// phases go only to claimants. A swallowing claimant ends the walk, while others let the touch go
// on to the next listener. For example, if A claims without swallowing and B claims and swallows,
// both get the moves and the end, and a listener after B never sees the touch.
void EventDispatcher::dispatchTouch(Phase phase, Touch& touch) {
    auto listeners = orderedListeners(EventListener::Type::TouchOneByOne);
    for (auto& base : listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        if (phase == Phase::Began) {
            if (!listens(*l) || !l->onTouchBegan) continue;
            if (!l->onTouchBegan(&touch)) continue;
            l->claimed_.push_back(touch.getId());
            if (l->swallow_) return;
            continue;
        }
        auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch.getId());
        if (it == l->claimed_.end()) continue;
        // The claim ends before the callback and even if the listener is now paused, so it cannot
        // carry over to a later touch with the same id.
        if (phase != Phase::Moved) l->claimed_.erase(it);
        if (listens(*l)) {
            if (phase == Phase::Moved && l->onTouchMoved) l->onTouchMoved(&touch);
            if (phase == Phase::Ended && l->onTouchEnded) l->onTouchEnded(&touch);
            if (phase == Phase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(&touch);
        }
        if (l->swallow_) break;
    }
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        // A listener whose node left the scene mid-touch keeps no stale claim on this id.
        for (auto& l : listeners_) {
            if (l->type_ == EventListener::Type::TouchOneByOne) {
                std::erase(static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_, touch.getId());
            }
        }
    }
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    receive({InputEvent::Kind::TouchBegan, id, location, KeyCode::Unknown, {}});
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    receive({InputEvent::Kind::TouchMoved, id, location, KeyCode::Unknown, {}});
}

void EventDispatcher::touchEnded(int id, const Vec2& location) {
    receive({InputEvent::Kind::TouchEnded, id, location, KeyCode::Unknown, {}});
}

void EventDispatcher::touchCancelled(int id) { receive({InputEvent::Kind::TouchCancelled, id, {}, KeyCode::Unknown, {}}); }

// Both halves go through receive, so an input hook sees a tap as two ordinary touch events.
void EventDispatcher::tap(const Vec2& location, int id) {
    touchBegan(id, location);
    touchEnded(id, location);
}

void EventDispatcher::keyPressed(KeyCode key) { receive({InputEvent::Kind::KeyPressed, 0, {}, key, {}}); }

void EventDispatcher::keyReleased(KeyCode key) { receive({InputEvent::Kind::KeyReleased, 0, {}, key, {}}); }

void EventDispatcher::textInput(const std::string& utf8) { receive({InputEvent::Kind::Text, 0, {}, KeyCode::Unknown, utf8}); }

void EventDispatcher::setInputHook(const void* owner, InputHook hook) {
    hookOwner_ = owner;
    hook_ = std::move(hook);
}

void EventDispatcher::clearInputHook(const void* owner) {
    // Only the owner that set the current hook can clear it.
    if (hookOwner_ != owner) return;
    hookOwner_ = nullptr;
    hook_ = nullptr;
}

// Moves, ends and cancels count only for an id that is down, so a stray one is dropped before the
// hook sees it. Ends and cancels do not depend on enabled_, which lets a touch always be closed.
bool EventDispatcher::accepts(const InputEvent& event) const {
    switch (event.kind) {
        case InputEvent::Kind::TouchBegan: return enabled_;
        case InputEvent::Kind::TouchMoved: return enabled_ && touches_.count(event.id) > 0;
        case InputEvent::Kind::TouchEnded:
        case InputEvent::Kind::TouchCancelled: return touches_.count(event.id) > 0;
        default: return enabled_;
    }
}

void EventDispatcher::receive(const InputEvent& event) {
    if (!accepts(event)) return;
    if (hook_) {
        InputHook hook = hook_;  // the hook may replace or clear itself
        // A hook that returns false keeps the event from the listeners.
        if (!hook(event)) return;
    }
    deliver(event);
}

void EventDispatcher::deliver(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::TouchBegan: beginTouch(event.id, event.location); break;
        case InputEvent::Kind::TouchMoved: moveTouch(event.id, event.location); break;
        case InputEvent::Kind::TouchEnded: endTouch(event.id, event.location); break;
        case InputEvent::Kind::TouchCancelled: cancelTouch(event.id); break;
        case InputEvent::Kind::KeyPressed: pressKey(event.key); break;
        case InputEvent::Kind::KeyReleased: releaseKey(event.key); break;
        case InputEvent::Kind::Text: typeText(event.text); break;
    }
}

void EventDispatcher::beginTouch(int id, const Vec2& location) {
    if (!enabled_) return;
    // A second Began for an id that is still down first cancels the old touch, so its claimants
    // get a closing call and no claim is left over.
    if (touches_.count(id)) cancelTouch(id);
    auto& t = touches_[id];
    t = std::make_unique<Touch>(id, location);
    dispatchTouch(Phase::Began, *t);
}

void EventDispatcher::moveTouch(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (!enabled_ || it == touches_.end()) return;
    it->second->moveTo(location);
    dispatchTouch(Phase::Moved, *it->second);
}

void EventDispatcher::endTouch(int id, const Vec2& location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // The touch leaves the map before listeners are told, so a callback already finds the id free;
    // the local pointer keeps the object alive for the dispatch.
    auto touch = std::move(it->second);
    touches_.erase(it);
    touch->moveTo(location);
    if (enabled_) dispatchTouch(Phase::Ended, *touch);
}

// Does not check enabled_, and calls from beginTouch and setEnabled skip the input hook. No
// location comes with a cancel, so the touch keeps its last one.
void EventDispatcher::cancelTouch(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    auto touch = std::move(it->second);
    touches_.erase(it);
    dispatchTouch(Phase::Cancelled, *touch);
}

void EventDispatcher::grabKeyboard(Node* node) { grab_ = node; }

void EventDispatcher::releaseKeyboard(const Node* node) {
    // A node that no longer holds the grab cannot release one taken since by another.
    if (grab_.get() == node) grab_ = nullptr;
}

// A grab counts only while its node is running, so a form that left the scene stops holding the
// keyboard even without releaseKeyboard.
Node* EventDispatcher::activeGrab() const {
    Node* node = grab_.get();
    return node && node->isRunning() ? node : nullptr;
}

bool EventDispatcher::hearsKeys(const EventListener& l, bool grabbed) const {
    if (!listens(l)) return false;
    if (!grabbed) return true;
    // Read afresh for each listener: if an earlier callback released the grab, grab_ is null here
    // and the rest of this dispatch reaches nobody.
    Node* grab = grab_.get();
    // Climbs from the listener's node to the root, so the grabbing node and its descendants hear
    // the key. Fixed-priority listeners have no node and hear nothing during a grab.
    for (const Node* n = l.node_; n && grab; n = n->getParent()) {
        if (n == grab) return true;
    }
    return false;
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed, bool grabbed) {
    // The flag is saved and restored around the loop, so a claim made on a nested key does not end
    // the walk for the outer one.
    const bool outerClaim = keyClaimed_;  // a listener may post a key of its own
    keyClaimed_ = false;
    for (auto& base : orderedListeners(EventListener::Type::Keyboard)) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!hearsKeys(*l, grabbed)) continue;
        auto& callback = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (callback) callback(key);
        if (keyClaimed_) break;
    }
    keyClaimed_ = outerClaim;
}

// heldInGrab_ remembers keys that went down during a grab. If Enter is pressed in a form that then
// closes, its repeats stop here and its release stops in releaseKey, which also forgets the key;
// the next press of Enter is heard as usual.
void EventDispatcher::pressKey(KeyCode key) {
    if (!enabled_) return;
    const bool grabbed = activeGrab() != nullptr;
    const bool held = std::find(heldInGrab_.begin(), heldInGrab_.end(), key) != heldInGrab_.end();
    // A key still held down from the grab repeats into nothing once the grab is over.
    if (held && !grabbed) return;
    // Key repeats during the grab do not add the key again, so a single erase on release is
    // enough.
    if (grabbed && !held) heldInGrab_.push_back(key);
    dispatchKey(key, true, grabbed);
}

void EventDispatcher::releaseKey(KeyCode key) {
    if (!enabled_) return;
    auto held = std::find(heldInGrab_.begin(), heldInGrab_.end(), key);
    const bool pressedInGrab = held != heldInGrab_.end();
    if (pressedInGrab) heldInGrab_.erase(held);
    // Released after the form that took its press went: it reaches nobody.
    if (pressedInGrab && !activeGrab()) return;
    // A key pressed before the grab but released during it also goes only to the grabbing node's
    // listeners.
    dispatchKey(key, false, pressedInGrab || activeGrab() != nullptr);
}

// Text reaches every listening text listener: it cannot be claimed, and a keyboard grab does not
// narrow it.
void EventDispatcher::typeText(const std::string& utf8) {
    if (!enabled_) return;
    for (auto& base : orderedListeners(EventListener::Type::TextInput)) {
        auto* l = static_cast<EventListenerTextInput*>(base.get());
        if (listens(*l) && l->onText) l->onText(utf8);
    }
}

void EventDispatcher::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    if (!enabled) {
        // The ids are copied first because cancelTouch erases from touches_, which would break a
        // loop over the map itself.
        std::vector<int> ids;
        for (auto& [id, t] : touches_) ids.push_back(id);
        for (int id : ids) cancelTouch(id);
    }
    enabled_ = enabled;
}

void EventDispatcher::clear() {
    // Listeners may be held elsewhere and outlive this list; unmarking them lets them be
    // registered again.
    for (auto& l : listeners_) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    listeners_.clear();
    // Touches are dropped without a Cancelled call, as no listener is left to hear it.
    touches_.clear();
    grab_ = nullptr;
    heldInGrab_.clear();
    keyClaimed_ = false;
    enabled_ = true;
    hookOwner_ = nullptr;
    hook_ = nullptr;
}

}  // namespace engine
