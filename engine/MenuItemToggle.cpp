/*
 * Owns a list of sub-items and attaches the current one as its child, taking over its content size
 * and so its touch area. Adding, stepping and direct selection all go through setSelectedIndex(),
 * which swaps the child.
 */
#include "engine/MenuItemToggle.h"

namespace engine {

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback, std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>(items));
}

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    RefPtr<MenuItemToggle> toggle(new MenuItemToggle());
    toggle->setAnchorPoint({0.5f, 0.5f});
    toggle->setCallback(std::move(callback));
    for (MenuItem* item : items) toggle->addSubItem(item);
    return toggle;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    items_.emplace_back(item);
    // Selecting the current index again attaches the first item as soon as it is added; for later
    // items it just re-attaches the one already shown.
    setSelectedIndex(index_);
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (index >= items_.size()) return;
    // The old item is detached without cleanup, since items_ keeps it to be shown again.
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) removeChild(old, false);
    index_ = index;
    MenuItem* item = items_[index_].get();
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    addChild(item);
    setContentSize(item->getContentSize());
}

void MenuItemToggle::activate() {
    if (!isEnabled() || items_.empty()) return;
    // The index wraps: with two items it goes 0, 1, 0. A Menu unselects the toggle before
    // activating it, so the outgoing item is not left selected.
    setSelectedIndex((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Items not on show are updated too, so the next step brings up one in the same state.
    for (auto& item : items_) item->setEnabled(enabled);
}

}  // namespace engine
