/*
 * Keeps a menu entry's selected and enabled flags, tests points against it and runs its callback.
 */
#include "engine/MenuItem.h"

namespace engine {

RefPtr<MenuItem> MenuItem::create(Callback callback) { return RefPtr<MenuItem>(new MenuItem(std::move(callback))); }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;  // the callback may replace itself
    callback(this);
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // The test is made in the item's own space, where its rectangle starts at (0, 0) whatever its
    // position or scale.
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

}  // namespace engine
