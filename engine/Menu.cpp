/*
 * Turns a single touch into selection and activation of a child item. onTouchBegan() records the
 * item in pressed_ and sets tracking_, onTouchMoved() switches that item's selected state, and the
 * end or cancel clears both through letGo(). Leaving the stage and disabling the menu also go
 * through letGo(), so an interrupted press leaves no item looking selected.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Touch.h"

namespace engine {

RefPtr<Menu> Menu::create() { return RefPtr<Menu>(new Menu()); }

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(items); }

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    RefPtr<Menu> menu = create();
    for (MenuItem* item : items) menu->addChild(item);
    return menu;
}

Menu::Menu() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
}

void Menu::onEnter() {
    Layer::onEnter();
    // Registered on every entry: a cleanup while off stage drops the listener.
    if (listener_ && listener_->isRegistered()) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    letGo();
    Layer::onExit();
}

void Menu::setEnabled(bool enabled) {
    if (!enabled) letGo();
    enabled_ = enabled;
}

void Menu::letGo() {
    // pressed_ is a weak reference and may give null here; tracking_ is still reset, or the menu
    // would refuse every later touch.
    if (MenuItem* item = pressed_.get(); item && item->isSelected()) item->unselected();
    pressed_ = nullptr;
    tracking_ = false;
}

bool Menu::isShownAndRunning() const {
    // The walk starts at the menu and goes up to the root, because a hidden ancestor hides the
    // menu while the menu's own visible flag stays true.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return isRunning();
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    const auto& children = getChildren();
    // The last child in draw order is drawn on top, so it is asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // While one touch is tracked, a second finger is refused, even on another item.
    if (tracking_ || !enabled_ || !isShownAndRunning()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    pressed_ = item;
    tracking_ = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    MenuItem* item = pressed_.get();
    if (!tracking_ || !item) return;
    // The full hit test is repeated rather than only the item's rectangle, so an item that was
    // covered, hidden or disabled during the press counts as left.
    bool over = itemAt(touch->getLocation()) == item;
    if (over && !item->isSelected()) item->selected();
    if (!over && item->isSelected()) item->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    // The item is held and hit-tested before letGo() clears pressed_. Activation comes last, so
    // the callback finds the menu ready for a new touch and may even remove it.
    RefPtr<MenuItem> item(pressed_.get());
    bool over = item && itemAt(touch->getLocation()) == item.get();
    letGo();
    if (over) item->activate();
}

void Menu::onTouchCancelled(Touch*) { letGo(); }

}  // namespace engine
