/*
 * Checks three shell widgets on a running scene: a popup layer that stops touches, a button whose
 * pressed picture is scaled, and toasts shown through the director's notification node. The tests
 * send touches through the director's event dispatcher and move time with step and advance, so
 * positions and visibility are read at known moments. The popup test also renders, and compares a
 * pixel of the button on the popup with the same button alone.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "shell/ui/ToastSystem.h"
#include "support/GameFixture.h"
#include "support/RenderFixture.h"

using nubo::MenuItemSpriteScale;
using nubo::PopupTopLayer;

class UiKitTest : public testsupport::GameFixture {
protected:
    // A scene whose whole area counts touches that reach it.
    engine::Scene* sceneCountingTouches() {
        // The listener is tied to the scene node, so a popup added above it gets the chance to
        // swallow a touch first.
        engine::Scene* scene = runNewScene();
        auto under = engine::EventListenerTouchOneByOne::create();
        under->onTouchBegan = [this](engine::Touch*) {
            ++touchesBeneath;
            return true;
        };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(under, scene);
        return scene;
    }
    int touchesBeneath = 0;
};

TEST_F(UiKitTest, PopupSwallowsTouchesButItsOwnButtonsWork) {
    engine::Scene* scene = sceneCountingTouches();
    auto popup = PopupTopLayer::create({0, 0, 0, 200});
    int pressed = 0;
    auto menu = engine::Menu::create();
    auto button = MenuItemSpriteScale::create("map/later.png", 1.0f, [&](engine::Ref*) { ++pressed; }, false);
    button->setPosition(568, 320);
    menu->addChild(button);
    popup->addChild(menu);
    scene->addChild(popup, 10);
    step();

    // This point is away from the button at (568, 320), so it is the popup's own layer that has to
    // stop the touch.
    director.getEventDispatcher().tap({50, 50});
    EXPECT_EQ(touchesBeneath, 0);
    tapNode(button);
    EXPECT_EQ(pressed, 1);
    // The popup's content is not dimmed with what lies beneath: the button looks as it does alone.
    render();
    const engine::Color4B onPopup = probe(568, 320);
    EXPECT_FALSE(testsupport::colorNear(onPopup, {0, 0, 0, 255}, 10));

    popup->removeFromParent();
    // The same tap now gets through, which proves that the zero above came from the popup and not
    // from a deaf listener.
    director.getEventDispatcher().tap({50, 50});
    EXPECT_EQ(touchesBeneath, 1);

    auto alone = MenuItemSpriteScale::create("map/later.png", 1.0f, nullptr, false);
    alone->setPosition(568, 320);
    auto plain = engine::Scene::create();
    plain->addChild(alone);
    // The button stands at the same place in a bare scene, so both probes read the same point of
    // its picture.
    director.replaceScene(plain);
    step();
    render();
    EXPECT_TRUE(testsupport::colorNear(probe(568, 320), onPopup)) << testsupport::describe(onPopup);
}

TEST_F(UiKitTest, ScaledButtonShrinksItsPressedPictureAboutTheCentre) {
    loadAtlases();
    struct Case {
        const char* name;
        bool fromFrameCache;
    };
    for (const Case& c : {Case{"map/map_back.png", false}, Case{"gem.png", true}}) {
        // Cleared for each case, so the check after the touch cannot pass on the sender of the
        // case before.
        engine::Ref* sender = nullptr;
        auto item = MenuItemSpriteScale::create(c.name, 0.95f, [&](engine::Ref* s) { sender = s; }, c.fromFrameCache);
        auto* normal = static_cast<engine::Sprite*>(item->getNormalImage());
        auto* selected = static_cast<engine::Sprite*>(item->getSelectedImage());
        ASSERT_NE(normal->getSpriteFrame(), nullptr) << c.name;
        EXPECT_EQ(item->getContentSize(), normal->getContentSize());
        EXPECT_GT(item->getContentSize().width, 0);
        EXPECT_FLOAT_EQ(selected->getScale(), 0.95f);
        // The anchor is -(1 - 0.95) / 2 = -0.025. For a picture placed at the item's origin, the
        // left edge then falls at 0.025 * 0.95 = 0.024 of the width and the right edge at 1.025 *
        // 0.95 = 0.974, which leaves nearly equal margins.
        EXPECT_NEAR(selected->getAnchorPoint().x, -0.025f, 1e-6);
        EXPECT_NEAR(selected->getAnchorPoint().y, -0.025f, 1e-6);
        // What is ruled out is one node serving as both pictures; a null disabled picture would
        // pass too.
        EXPECT_NE(item->getDisabledImage(), normal);

        engine::Scene* scene = runNewScene();
        auto menu = engine::Menu::create();
        item->setPosition(300, 300);
        menu->addChild(item);
        scene->addChild(menu);
        step();
        const engine::Vec2 centre = item->convertToWorldSpace({item->getContentSize().width / 2, item->getContentSize().height / 2});
        // Press and release are sent apart, so that the swap of pictures can be seen while the
        // finger is down.
        director.getEventDispatcher().touchBegan(1, centre);
        EXPECT_TRUE(selected->isVisible());
        EXPECT_FALSE(normal->isVisible());
        director.getEventDispatcher().touchEnded(1, centre);
        EXPECT_EQ(sender, item.get());
    }
    // A frame that the cache does not hold gives an empty button.
    auto missing = MenuItemSpriteScale::create("no such frame.png", 0.95f, nullptr, true);
    // The result is still an object that can be asked for its size, not a null pointer.
    EXPECT_EQ(missing->getContentSize().width, 0);
}

TEST_F(UiKitTest, ToastSlidesInStaysAndSlidesOutAndASecondOneStartsAfresh) {
    runNewScene();
    nubo::ToastSystem toasts;
    toasts.initToast();
    toasts.showText("Map not unlock");
    engine::Label* label = toasts.getToastLabel();
    engine::Node* first = toasts.getToastPlate();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(director.getNotificationNode(), first);
    EXPECT_EQ(label->getParent(), first) << "the text sits on a plate of its own";
    EXPECT_EQ(label->getString(), "Map not unlock");
    EXPECT_EQ(label->getOutlineWidth(), 1);
    const float h = first->getContentSize().height;
    EXPECT_GT(h, label->getContentSize().height) << "the plate is larger than the text";
    // The position is the plate's lower edge, so at 640, the height of the screen, the whole plate
    // is out of sight.
    EXPECT_FLOAT_EQ(first->getPositionY(), 640) << "it starts just above the top edge";
    EXPECT_FLOAT_EQ(first->getPositionX() + first->getContentSize().width / 2, 568) << "centred";

    advance(0.5);
    // From here shown + h is the plate's upper edge, which must rest between 620 and 635.
    const float shown = first->getPositionY();
    EXPECT_LE(shown + h, 640 - 5) << "wholly on the screen, a margin below the top";
    EXPECT_GE(shown + h, 640 - 20);
    advance(1.5);
    EXPECT_NEAR(first->getPositionY(), shown, 0.01);

    // 2.0 s in: a second toast takes the slot at once, from the top, for its own 2.5 s.
    toasts.showText("Map not unlock");
    engine::Node* second = toasts.getToastPlate();
    ASSERT_NE(second, first);
    EXPECT_EQ(director.getNotificationNode(), second);
    EXPECT_FLOAT_EQ(second->getPositionY(), 640);
    // 3.0 s after the first toast began, its 2.5 s would be over; the slot must still hold the
    // second, so the first one's ending may not clear it.
    advance(1.0);
    EXPECT_EQ(director.getNotificationNode(), second);
    // 1.0 + 1.5 = 2.5 s completes the second toast's own time, and both the slot and the label are
    // given up.
    advance(1.5);
    EXPECT_EQ(director.getNotificationNode(), nullptr);
    EXPECT_EQ(toasts.getToastLabel(), nullptr);
}
