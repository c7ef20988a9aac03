// The keyboard's way through a screen's buttons: a focus that Tab moves in reading order and the arrow
// keys move to the nearest button that way, marked with a FocusFrame once a key has been used, and
// pressed with press() exactly as a tap on the button would. The caller says which part of the screen
// the keys act on (the open popup, say), so buttons under a popup are never reached.
//
// A button is a menu item or a touch-enabled widget button (ui::Button, such as the world map's level
// bubbles). Only buttons a player can see and press take the focus: on stage, shown with every parent,
// enabled, their centre on the screen and not clipped away (a page view's other pages).
#pragma once

#include <vector>

#include "engine/KeyCode.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/UIFocusFrame.h"

namespace engine {

class KeyboardFocus {
public:
    // The buttons under `root` a player could press now, in reading order (top row first, left to
    // right).
    static std::vector<Node*> pressableItems(Node* root);
    // Whether `node` is a button that is pressable now.
    static bool isPressable(Node* node);
    // Presses a pressable button as a tap would; false (nothing done) when it is not pressable.
    static bool pressButton(Node* button);

    // Tab: the next item in reading order, wrapping. Left, Right, Up, Down: the nearest item that way;
    // none that way leaves the focus where it is. The first key focuses `preferred` when it is one of
    // the pressable items (the screen's main button), else the first item. Returns false for other
    // keys and when `root` has no item to focus.
    bool move(Node* root, KeyCode key, Node* preferred = nullptr);
    // Runs the focused item's callback, as a tap would; false when no item under `root` is focused.
    bool press(Node* root);
    // The focused item while it is still pressable under `root`.
    Node* getFocused(Node* root) const;
    // Takes the mark away; the next key starts afresh.
    void hide();

private:
    void focus(Node* item);
    // The focused item when it is one of `items`.
    Node* focusedIn(const std::vector<Node*>& items) const;

    WeakRef<Node> focused_;
    WeakRef<ui::FocusFrame> frame_;
};

}  // namespace engine
