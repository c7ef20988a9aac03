// The keyboard's way through a screen's buttons: a focus that Tab moves in reading order and the arrow
// keys move to the nearest button that way, marked with a FocusFrame once a key has been used, and
// pressed with press() exactly as a tap on the button would. The caller says which part of the screen
// the keys act on (the open popup, say), so buttons under a popup are never reached.
#pragma once

#include <vector>

#include "engine/KeyCode.h"
#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/UIFocusFrame.h"

namespace engine {

class KeyboardFocus {
public:
    // The menu items under `root` a player could press now: on stage, shown (with every parent) and
    // enabled; in reading order (top row first, left to right).
    static std::vector<MenuItem*> pressableItems(Node* root);

    // Tab: the next item in reading order, wrapping. Left, Right, Up, Down: the nearest item that way;
    // none that way leaves the focus where it is. The first key focuses the first item. Returns false
    // for other keys and when `root` has no item to focus.
    bool move(Node* root, KeyCode key);
    // Runs the focused item's callback, as a tap would; false when no item under `root` is focused.
    bool press(Node* root);
    // The focused item while it is still pressable under `root`.
    MenuItem* getFocused(Node* root) const;
    // Takes the mark away; the next key starts afresh.
    void hide();

private:
    void focus(MenuItem* item);
    // The focused item when it is one of `items`.
    MenuItem* focusedIn(const std::vector<MenuItem*>& items) const;

    WeakRef<MenuItem> focused_;
    WeakRef<ui::FocusFrame> frame_;
};

}  // namespace engine
