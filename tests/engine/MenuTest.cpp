/*
 * Drives menus with simulated touches sent straight to the event dispatcher and checks which item
 * reacts, which of its images shows and how often its callback runs. The fixture puts one button
 * in a menu on a fresh scene, and its callback records a count and the sender. Tests then add
 * rival listeners, layers or items around that menu to see who gets a touch. Touch points are
 * chosen from the button's rectangle, so moving or resizing it means rechecking the coordinates in
 * the tests.
 */
#include <gtest/gtest.h>

#include "engine/EventListener.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/MenuItemToggle.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A node with a size and nothing to draw: the tests here look at sizes, visibility flags and
// positions, not at pixels.
RefPtr<Node> image(float w, float h) {
    auto n = Node::create();
    n->setContentSize({w, h});
    return n;
}

class MenuTest : public testsupport::EngineFixture {
protected:
    // A 100 x 50 button centred at (200, 100) in a menu on the scene; counts its activations.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        normal = image(100, 50);
        selected = image(100, 50);
        disabled = image(100, 50);
        item = MenuItemSprite::create(normal, selected, disabled, [this](Ref* sender) {
            ++calls;
            lastSender = sender;
        });
        // Centred here, the button covers x 150 to 250 and y 75 to 125. The tests pick their
        // points on and off it from these ranges.
        item->setPosition(200, 100);
        menu = Menu::create({item.get()});
        // Order 1 leaves room for a node below the menu at 0 and a popup above it at 10.
        scene->addChild(menu, 1);
    }
    EventDispatcher& events() { return director.getEventDispatcher(); }

    Scene* scene = nullptr;
    // The fixture's own references keep images, item and menu alive when a test takes the menu off
    // the scene, so they can still be inspected or added again.
    RefPtr<Node> normal, selected, disabled;
    RefPtr<MenuItemSprite> item;
    RefPtr<Menu> menu;
    int calls = 0;
    Ref* lastSender = nullptr;
};

}  // namespace

TEST_F(MenuTest, PressShowsSelectedImageAndReleaseOnItemCallsBackWithItem) {
    EXPECT_EQ(item->getContentSize(), Size(100, 50));
    events().touchBegan(0, {200, 100});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_EQ(calls, 0);
    // A different point from the press but still within 150 to 250 by 75 to 125, so the release
    // counts as being on the item.
    events().touchEnded(0, {240, 110});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastSender, item.get());
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
}

TEST_F(MenuTest, DragOffUnselectsAndReleaseOffDoesNotCall) {
    events().touchBegan(0, {200, 100});
    events().touchMoved(0, {400, 300});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    events().touchMoved(0, {210, 105});  // back on it
    EXPECT_TRUE(item->isSelected());
    events().touchMoved(0, {400, 300});
    // The press began on the item and came back to it once; what decides is where the finger is at
    // release.
    events().touchEnded(0, {400, 300});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, DisabledItemsHiddenItemsAndDisabledMenusIgnoreTouchesAndPassThemOn) {
    // Something under the menu that claims every touch shows whether the menu let a touch through.
    int below = 0;
    auto floor = Node::create();
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        ++below;
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(l, floor);
    // Added at order 0, under the menu at 1, so this listener sees a touch only after the menu has
    // declined it.
    scene->addChild(floor, 0);

    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    events().tap({200, 100});
    item->setEnabled(true);
    item->setVisible(false);
    events().tap({200, 100});
    item->setVisible(true);
    menu->setEnabled(false);
    events().tap({200, 100});
    EXPECT_EQ(calls, 0);
    // One for each tap above: disabled item, hidden item, disabled menu.
    EXPECT_EQ(below, 3);

    menu->setEnabled(true);
    events().tap({200, 100});
    events().tap({600, 400});  // on no item: not claimed
    EXPECT_EQ(calls, 1);
    // The tap on the item is claimed by the menu and leaves the count at 3; the one on empty space
    // brings it to 4.
    EXPECT_EQ(below, 4);
}

TEST_F(MenuTest, MenuOnAFullScreenSwallowingLayerStillWorks) {
    // A popup layer drawn above the menu that takes every touch, with its own menu on it.
    auto popup = Layer::create();
    auto swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    int swallowed = 0;
    swallow->onTouchBegan = [&](Touch*) {
        ++swallowed;
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(swallow, popup);
    scene->addChild(popup, 10);
    int popupCalls = 0;
    auto button = MenuItemSprite::create(image(80, 80), image(80, 80), [&](Ref*) { ++popupCalls; });
    button->setPosition(568, 320);
    // The menu is a child of the popup and so drawn above it, which gives it the touch before the
    // popup's own swallowing listener.
    popup->addChild(Menu::create({button.get()}));

    events().tap({568, 320});
    EXPECT_EQ(popupCalls, 1);
    events().tap({200, 100});  // the menu under the popup gets nothing
    EXPECT_EQ(calls, 0);
    // The tap on the popup's button did not reach the swallowing listener, so the single count
    // comes from the second tap.
    EXPECT_EQ(swallowed, 1);
}

TEST_F(MenuTest, TopmostItemWinsAndCallbackMayRemoveTheMenu) {
    // Covers x 170 to 270, overlapping the first button from 170 to 250. The callback takes the
    // menu off the scene while that menu is still handling the touch; the fixture's reference
    // keeps it alive through this.
    auto upper = MenuItemSprite::create(image(100, 50), image(100, 50), [&](Ref*) { menu->removeFromParent(); });
    upper->setPosition(220, 100);
    menu->addChild(upper);
    events().tap({210, 100});  // both cover this point; the one added later is drawn on top
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(menu->getParent(), nullptr);
    events().tap({200, 100});
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuTest, SelectedImageKeepsTheAnchorAndScaleItWasGiven) {
    // The game's shrinking button: a selected image at scale 0.95 with anchor (-0.025, -0.025).
    selected->setScale(0.95f);
    selected->setAnchorPoint({-0.025f, -0.025f});
    events().touchBegan(0, {200, 100});
    EXPECT_FLOAT_EQ(selected->getScale(), 0.95f);
    EXPECT_EQ(selected->getAnchorPoint(), Vec2(-0.025f, -0.025f));
    // The item (anchor at its centre) spans 150..250; the shrunken image starts 2.375 points in.
    Vec2 corner = selected->convertToWorldSpace({0, 0});
    // The offset is 0.025 * 100 * 0.95 = 2.375 across from 150, and 0.025 * 50 * 0.95 = 1.1875 up
    // from 75.
    EXPECT_NEAR(corner.x, 152.375f, 1e-3);
    EXPECT_NEAR(corner.y, 75.0f + 1.1875f, 1e-3);
    events().touchEnded(0, {200, 100});
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, RemovedAndReaddedMenuListensAgain) {
    menu->removeFromParent();  // with cleanup: its listener goes
    scene->addChild(menu);
    events().tap({200, 100});
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, ToggleSwitchesStateBeforeCallingBack) {
    std::vector<size_t> states;
    RefPtr<MenuItemToggle> toggle;
    // The two faces have no callbacks of their own; the toggle's callback is the one that reports.
    auto on = MenuItemSprite::create(image(60, 60), image(60, 60));
    auto off = MenuItemSprite::create(image(60, 60), image(60, 60));
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { states.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); },
        {on.get(), off.get()});
    toggle->setPosition(800, 500);
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 60));
    events().tap({800, 500});
    events().tap({800, 500});
    // Starting from index 0, the first tap reports 1 and the second wraps round to 0, so the index
    // has already changed when the callback reads it.
    EXPECT_EQ(states, (std::vector<size_t>{1, 0}));
    // The face being shown is the toggle's child, and the other one is detached.
    EXPECT_EQ(on->getParent(), toggle.get());
    EXPECT_EQ(off->getParent(), nullptr);
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedItem(), off.get());
    // Setting the index from code switches the face without running the callback, so the count
    // stays at the two taps.
    EXPECT_EQ(states.size(), 2u);
}

namespace {
// The shape of the game's shrinking button: a subclass that builds its own images.
class ShrinkingItem : public MenuItemSprite {
public:
    static RefPtr<ShrinkingItem> create(float scale, Callback callback) {
        RefPtr<ShrinkingItem> item(new ShrinkingItem());
        auto selected = image(100, 50);
        selected->setScale(scale);
        item->initWithNormalSprite(image(100, 50), selected, image(100, 50), std::move(callback));
        // Applied after the images are handed over, so this anchor is the one that stands. A scale
        // of 0.95 gives (0.95 - 1) / 2 = -0.025 on both axes.
        selected->setAnchorPoint({(scale - 1) / 2, (scale - 1) / 2});
        return item;
    }
};
}  // namespace

TEST_F(MenuTest, SubclassBuildsItsOwnImages) {
    int pressed = 0;
    auto shrinking = ShrinkingItem::create(0.95f, [&](Ref*) { ++pressed; });
    shrinking->setPosition(600, 300);
    menu->addChild(shrinking);
    EXPECT_EQ(shrinking->getContentSize(), Size(100, 50));
    events().tap({600, 300});
    EXPECT_EQ(pressed, 1);
    EXPECT_FLOAT_EQ(shrinking->getSelectedImage()->getAnchorPoint().x, -0.025f);
}
