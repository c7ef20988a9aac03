// The keyboard focus over a screen's buttons: reading order, arrows to the nearest button that way,
// only pressable buttons, the frame drawn on the focused one, and a press that works like a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KeyboardFocus.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/UIFocusFrame.h"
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
        MenuItem* item = focus.getFocused(scene);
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
    std::vector<MenuItem*> order = KeyboardFocus::pressableItems(scene);
    std::string names;
    for (MenuItem* item : order) names += item->getName();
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
