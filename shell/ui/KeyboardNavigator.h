// Keyboard play on every screen. On the open popup (or the screen, with none open) Tab and the arrow
// keys move a visible focus between the buttons and Enter or Space presses the focused one; on a
// screen with a board the arrow keys move the board's cursor instead, Tab moves to the buttons, and
// Enter or Space picks the tile under the cursor unless a button holds the focus. M turns the sound
// off and on everywhere. The first key shows the focus on the screen's (or popup's) main button. The
// back key on a popup whose "close" button is shown presses that button; otherwise it and P stay with
// the scenes. It hears keys before the scenes, and a key it used reaches no scene. Nothing is drawn
// until a key is used, and the mouse keeps working alongside.
#pragma once

#include "engine/EventListener.h"
#include "engine/KeyboardFocus.h"
#include "engine/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace nubo {

class KeyboardNavigator {
public:
    KeyboardNavigator() = default;
    ~KeyboardNavigator();
    KeyboardNavigator(const KeyboardNavigator&) = delete;
    KeyboardNavigator& operator=(const KeyboardNavigator&) = delete;

    // Posted where the focus must start afresh at the next key, as on a new screen (a popup whose keys
    // a recorded run leaves out); the installed navigator forgets its focus.
    static constexpr const char* kStartAfreshNotification = "KEYBOARD_FOCUS_AFRESH";

    // Listens to the keys from now on (a listener of fixed priority, independent of scenes).
    void install();
    void uninstall();
    // One released key; true when it was used.
    bool onKey(engine::KeyCode key);

    // Where the keys act in a scene: its topmost popup layer when one is open, else the scene.
    static engine::Node* scopeOf(engine::Scene* scene);
    // Where the focus starts in a scope: the popup's or the screen's main button (or none).
    static engine::Node* mainButtonOf(engine::Node* scope);
    // The shown "close" button of a popup scope (nullptr for a screen or a popup without one).
    static engine::Node* closeButtonOf(engine::Node* scope);
    const engine::KeyboardFocus& focus() const { return focus_; }

private:
    engine::KeyboardFocus focus_;
    engine::RefPtr<engine::EventListenerKeyboard> listener_;
};

}  // namespace nubo
