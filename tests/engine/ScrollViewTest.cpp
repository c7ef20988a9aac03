#include <gtest/gtest.h>

#include "engine/UIButton.h"
#include "engine/UIScrollView.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A 300 x 125 view at (100, 45) onto a list 500 points high, first rows at the top.
class ScrollViewTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        list = Node::create();
        list->setContentSize({300, 500});
        view = ui::ScrollView::create({300, 125}, list);
        view->setPosition(100, 45);
        view->setContentOffset({0, 125 - 500});
        scene->addChild(view);
        step();
    }
    float offsetY() const { return view->getContentOffset().y; }

    Scene* scene = nullptr;
    RefPtr<Node> list;
    RefPtr<ui::ScrollView> view;
};

}  // namespace

TEST_F(ScrollViewTest, DragsStayWithinTheContent) {
    view->setInertiaEnabled(false);
    drag({250, 100}, {250, 150}, 10);  // finger up: later rows come into view
    EXPECT_FLOAT_EQ(offsetY(), -325);
    drag({250, 60}, {250, 160}, 10);
    drag({250, 60}, {250, 160}, 10);
    drag({250, 60}, {250, 160}, 10);
    drag({250, 60}, {250, 160}, 10);
    EXPECT_FLOAT_EQ(offsetY(), 0);  // the last row at the bottom of the view
    drag({250, 160}, {250, 0}, 10);  // a touch may leave the view while dragging
    drag({250, 160}, {250, 60}, 10);
    drag({250, 160}, {250, 60}, 10);
    drag({250, 160}, {250, 60}, 10);
    EXPECT_FLOAT_EQ(offsetY(), -375);  // the first row at the top
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);  // vertical only
    drag({50, 100}, {50, 300}, 10);  // outside the view
    EXPECT_FLOAT_EQ(offsetY(), -375);
}

TEST_F(ScrollViewTest, ShortContentStaysTopAlignedAndJumpsReachBothEnds) {
    list->setContentSize({300, 75});
    view->setContentOffset({0, 125 - 75});
    drag({250, 100}, {250, 160}, 10);
    EXPECT_FLOAT_EQ(offsetY(), 50);
    list->setContentSize({300, 500});
    view->jumpToBottom();
    EXPECT_FLOAT_EQ(offsetY(), 0);
    view->jumpToTop();
    EXPECT_FLOAT_EQ(offsetY(), -375);
}

TEST_F(ScrollViewTest, AQuickReleaseGlidesOnAndStopsWithinBounds) {
    drag({250, 60}, {250, 120}, 6);  // 60 points in 0.1 s
    float atRelease = offsetY();
    EXPECT_FLOAT_EQ(atRelease, -315);
    step();
    EXPECT_GT(offsetY(), atRelease);
    advance(5.0);
    EXPECT_FALSE(view->isMoving());
    float rest = offsetY();
    EXPECT_GT(rest, atRelease + 100);
    EXPECT_LE(rest, 0);
    step(10);
    EXPECT_FLOAT_EQ(offsetY(), rest);

    // A touch catches gliding content where it is.
    auto& ev = director.getEventDispatcher();
    drag({250, 120}, {250, 60}, 6);
    step(2);
    ev.touchBegan(0, {250, 100});
    float caught = offsetY();
    step(30);
    ev.touchEnded(0, {250, 100});
    step(30);
    EXPECT_FLOAT_EQ(offsetY(), caught);

    // A finger that stands still before lifting gives no glide.
    ev.touchBegan(0, {250, 60});
    for (int i = 1; i <= 6; ++i) {
        step();
        ev.touchMoved(0, {250, 60.0f + 10 * i});
    }
    step(20);
    ev.touchEnded(0, {250, 120});
    step(30);
    EXPECT_FLOAT_EQ(offsetY(), caught + 60);
}

TEST_F(ScrollViewTest, DragStartingOnAButtonInTheListScrollsAndCancelsIt) {
    view->setInertiaEnabled(false);
    std::vector<ui::Widget::TouchEventType> phases;
    auto button = ui::Button::create();
    auto picture = Node::create();
    picture->setContentSize({300, 500});
    button->setNormalImage(picture);
    button->setAnchorPoint({0, 0});
    button->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType p) { phases.push_back(p); });
    list->addChild(button);
    drag({250, 100}, {250, 150}, 10);
    EXPECT_FLOAT_EQ(offsetY(), -325);
    EXPECT_EQ(phases.back(), ui::Widget::TouchEventType::CANCELED);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), ui::Widget::TouchEventType::ENDED), 0);
}
