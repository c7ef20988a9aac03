// A full-screen container of menu items that handles their touches.
//
// It sits at (0, 0) with anchor (0, 0) and the visible size. While on stage it listens with one
// swallowing one-by-one touch listener at its own scene-graph priority: a touch that begins on an
// enabled, visible item (the one drawn on top) is claimed and selects that item; the item is unselected
// while the finger is off it and selected again when it comes back; releasing on it activates it. A
// touch that begins on no item is not claimed, so whatever lies beneath still gets it. Items are the
// menu's direct children that are MenuItems; other children are drawn but never touched.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace engine {

class Touch;

class Menu : public Layer {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);

    // A disabled menu claims no touch; an item being pressed is let go.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

protected:
    Menu();

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    MenuItem* itemAt(const Vec2& worldPoint) const;
    bool isShownAndRunning() const;
    void letGo();

    RefPtr<EventListenerTouchOneByOne> listener_;
    WeakRef<MenuItem> pressed_;  // the item the tracked touch began on
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace engine
