// A menu entry: a node with a callback that a Menu runs when a touch is released on it.
//
// The callback gets the item as sender and runs on the main thread from the touch handler; the item is
// kept alive while it runs, so the callback may remove the item or its menu.
#pragma once

#include <functional>

#include "engine/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static RefPtr<MenuItem> create(Callback callback = nullptr);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Runs the callback with this item as sender; a disabled item does nothing.
    virtual void activate();
    // The finger came onto / left the item while pressed.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }

    // A disabled item ignores touches (its menu passes them through) and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Whether a point in world coordinates lies on the item (its content rectangle, transformed).
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    explicit MenuItem(Callback callback = nullptr) : callback_(std::move(callback)) {}

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

}  // namespace engine
