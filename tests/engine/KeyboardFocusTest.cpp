// The keyboard focus over a screen's buttons: reading order, arrows to the nearest button that way,
// only pressable buttons, the frame drawn on the focused one, and a press that works like a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KeyboardFocus.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/UIButton.h"
#include "engine/UIFocusFrame.h"
#include "engine/UILayout.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

RefPtr<Node> image() {
    auto n = Node::create();
    n->setContentSize({80, 40});
    return n;
}

// Six buttons: a top row of three, then two below, then one far down on the right.
//   a(200,500) b(400,500) c(600,500)
//   d(200,300) e(400,320)
//                          f(600,100)
class KeyboardFocusTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        const std::vector<std::pair<std::string, Vec2>> places = {
            {"d", {200, 300}}, {"a", {200, 500}}, {"f", {600, 100}}, {"b", {400, 500}}, {"e", {400, 320}}, {"c", {600, 500}}};
        std::vector<MenuItem*> list;
        for (const auto& [name, at] : places) {
            auto item = MenuItemSprite::create(image(), image(), image(), [this, name = name](Ref*) { pressed += name; });
            item->setName(name);
            item->setPosition(at);
            items.push_back(item);
            list.push_back(item.get());
        }
        menu = Menu::createWithArray(list);
        menu->setPosition(0, 0);
        scene->addChild(menu);
        step();
    }
    std::string focused() {
        Node* item = focus.getFocused(scene);
        return item ? item->getName() : "-";
    }
    std::string after(KeyCode key) {
        focus.move(scene, key);
        return focused();
    }

    Scene* scene = nullptr;
    RefPtr<Menu> menu;
    std::vector<RefPtr<MenuItemSprite>> items;
    KeyboardFocus focus;
    std::string pressed;
};

}  // namespace

TEST_F(KeyboardFocusTest, TabGoesInReadingOrderAndWraps) {
    std::vector<Node*> order = KeyboardFocus::pressableItems(scene);
    std::string names;
    for (Node* item : order) names += item->getName();
    EXPECT_EQ(names, "abcdef") << "rows top down (e sits 20 points above d, still their row), left to right";
    EXPECT_EQ(focused(), "-");
    std::string seen;
    for (int i = 0; i < 7; ++i) seen += after(KeyCode::Tab);
    EXPECT_EQ(seen, "abcdefa");
}

TEST_F(KeyboardFocusTest, ArrowsGoToTheNearestButtonThatWayAndStopAtTheEdge) {
    struct Step {
        KeyCode key;
        const char* lands;
    };
    const std::vector<Step> walk = {
        {KeyCode::Down, "a"},   // the first key only shows the focus
        {KeyCode::Right, "b"}, {KeyCode::Right, "c"}, {KeyCode::Right, "c"},  // the edge
        {KeyCode::Down, "f"},  // straight below beats e, nearer but off to the side (sideways counts double)
        {KeyCode::Left, "e"},  {KeyCode::Left, "d"}, {KeyCode::Left, "d"}, {KeyCode::Up, "a"}, {KeyCode::Up, "a"},
    };
    for (const Step& s : walk) EXPECT_EQ(after(s.key), s.lands);
    EXPECT_FALSE(focus.move(scene, KeyCode::Enter)) << "only Tab and the arrows move";
}

TEST_F(KeyboardFocusTest, OnlyPressableButtonsAreReachedAndPressIsATap) {
    items[1]->setEnabled(false);  // a
    items[3]->setVisible(false);  // b
    EXPECT_EQ(after(KeyCode::Tab), "c");
    ASSERT_NE(focus.getFocused(scene), nullptr);
    int frames = 0;
    for (const auto& child : focus.getFocused(scene)->getChildren()) frames += dynamic_cast<ui::FocusFrame*>(child.get()) != nullptr;
    EXPECT_EQ(frames, 1) << "the focused button carries the frame";
    EXPECT_TRUE(focus.press(scene));
    EXPECT_EQ(pressed, "c");
    // A button that stops being pressable loses the focus.
    items[5]->setEnabled(false);
    EXPECT_EQ(focused(), "-");
    EXPECT_FALSE(focus.press(scene));
    EXPECT_EQ(pressed, "c");
    // Keys act only under the root they are given.
    auto elsewhere = Node::create();
    scene->addChild(elsewhere);
    EXPECT_FALSE(focus.move(elsewhere.get(), KeyCode::Tab));
    focus.hide();
    EXPECT_EQ(focused(), "-");
}

TEST_F(KeyboardFocusTest, TheFirstKeyStartsOnThePreferredButton) {
    focus.move(scene, KeyCode::Tab, items[4].get());  // e
    EXPECT_EQ(focused(), "e");
    EXPECT_EQ(after(KeyCode::Tab), "f") << "from there on, the usual order";
    focus.hide();
    items[4]->setVisible(false);
    focus.move(scene, KeyCode::Down, items[4].get());
    EXPECT_EQ(focused(), "a") << "a preferred button that cannot be pressed is passed over";
}

TEST_F(KeyboardFocusTest, ButtonsOffTheScreenOrClippedAwayTakeNoFocusAndWidgetButtonsDo) {
    // A clipping layout of 300 x 200 at (0, 0): one widget button inside it, one inside but under its
    // clipped part, one menu item on the layout's far side; and a menu item off the screen's edge.
    for (auto& item : items) item->setVisible(false);
    auto clip = ui::Layout::create();
    clip->setContentSize({300, 200});
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    std::string tapped;
    auto button = [&](const char* name, Vec2 at) {
        auto b = ui::Button::create();
        b->setNormalImage(image().get());
        b->setTouchEnabled(true);
        b->setName(name);
        b->setPosition(at);
        b->addTouchEventListener([&tapped, name](Ref*, ui::Widget::TouchEventType t) {
            if (t == ui::Widget::TouchEventType::ENDED) tapped += name;
        });
        clip->addChild(b);
        return b;
    };
    button("in", {100, 100});
    button("clipped", {100, 260});
    auto innerMenu = Menu::create();
    innerMenu->setPosition(0, 0);
    clip->addChild(innerMenu);
    auto far = MenuItemSprite::create(image(), image(), image(), [](Ref*) {});
    far->setName("far");
    far->setPosition(500, 100);
    innerMenu->addChild(far);
    auto offscreen = MenuItemSprite::create(image(), image(), image(), [](Ref*) {});
    offscreen->setName("off");
    offscreen->setPosition(director.getVisibleSize().width + 60, 300);
    menu->addChild(offscreen);
    step();

    std::string names;
    for (Node* item : KeyboardFocus::pressableItems(scene)) names += item->getName() + " ";
    EXPECT_EQ(names, "in ");
    EXPECT_EQ(after(KeyCode::Tab), "in");
    EXPECT_TRUE(focus.press(scene));
    EXPECT_EQ(tapped, "in") << "Enter on a widget button is its tap";
}
