#include <gtest/gtest.h>

#include <vector>

#include "engine/UIButton.h"
#include "engine/UIPageView.h"
#include "support/EngineFixture.h"

using namespace engine;
using Phase = ui::Widget::TouchEventType;

namespace {

constexpr float kWidth = 1136;

// Three full-screen pages, placed as the world map places its view: anchor (0.5, 0) at (W/2, 0).
class PageViewTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        view = ui::PageView::create();
        view->setAnchorPoint({0.5f, 0});
        view->ignoreAnchorPointForPosition(false);
        view->setContentSize({kWidth, 640});
        view->setPosition(kWidth / 2, 0);
        for (int i = 0; i < 3; ++i) view->insertPage(ui::Layout::create(), i);
        view->addEventListener([this](Ref* sender, ui::PageView::EventType) {
            turns.push_back(static_cast<ui::PageView*>(sender)->getCurrentPageIndex());
        });
    }
    void show() {
        scene->addChild(view);
        step();
    }

    Scene* scene = nullptr;
    RefPtr<ui::PageView> view;
    std::vector<int> turns;  // the current page at each TURNING
};

}  // namespace

TEST_F(PageViewTest, SlowSwipeSnapsToTheNearestPageAndTurnsOnce) {
    show();
    struct Case {
        float distance;  // leftwards
        int page;
    };
    // From page 0: 700 points is past half a page; 300 is not and comes back.
    for (Case c : {Case{700, 1}, Case{300, 1}, Case{-800, 0}}) {
        turns.clear();
        drag({800, 300}, {800 - c.distance, 300}, 60);  // one second: no flick
        EXPECT_EQ(view->getCurrentPageIndex(), c.page) << c.distance;
        advance(1.0);
        EXPECT_FLOAT_EQ(view->getScrollOffset(), c.page * kWidth) << c.distance;
        EXPECT_EQ(turns, std::vector<int>{c.page}) << c.distance;
    }
}

TEST_F(PageViewTest, QuickFlickTurnsToTheNextPageButNotPastTheEnds) {
    show();
    drag({800, 300}, {740, 300}, 3);
    advance(1.0);
    EXPECT_EQ(turns, std::vector<int>{1});
    drag({800, 300}, {740, 300}, 3);
    drag({800, 300}, {740, 300}, 3);  // caught halfway, flicked on
    advance(1.0);
    EXPECT_EQ(turns, (std::vector<int>{1, 2}));
    drag({800, 300}, {700, 300}, 3);  // already on the last page
    advance(1.0);
    EXPECT_EQ(turns, (std::vector<int>{1, 2, 2}));
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 2 * kWidth);
}

TEST_F(PageViewTest, ScrollFromCodeBeforeEnteringRaisesTurningOnceItRuns) {
    view->scrollToPage(2);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    step(30);  // not on stage: nothing moves
    EXPECT_TRUE(turns.empty());
    show();
    advance(1.0);
    EXPECT_EQ(turns, std::vector<int>{2});
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 2 * kWidth);

    view->scrollToPage(2);  // the page already shown still settles
    view->scrollToPage(7);  // clamped; replaces the first request
    advance(1.0);
    EXPECT_EQ(turns, (std::vector<int>{2, 2}));

    view->setCurrentPageIndex(0);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), 0);
    EXPECT_EQ(turns.size(), 2u);
    step();
    EXPECT_EQ(turns, (std::vector<int>{2, 2, 0}));
    step(60);
    EXPECT_EQ(turns.size(), 3u);
}

TEST_F(PageViewTest, SwipeStartingOnAButtonTurnsThePageAndCancelsTheButton) {
    std::vector<Phase> phases;
    auto button = ui::Button::create();
    auto picture = Node::create();
    picture->setContentSize({150, 150});
    button->setNormalImage(picture);
    button->setPosition(800, 300);
    button->addTouchEventListener([&](Ref*, Phase p) { phases.push_back(p); });
    view->getPage(0)->addChild(button);
    show();

    director.getEventDispatcher().tap({800, 300});
    step(30);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED}));
    EXPECT_TRUE(turns.empty());

    phases.clear();
    drag({800, 300}, {100, 300}, 60);
    advance(1.0);
    EXPECT_EQ(phases.front(), Phase::BEGAN);
    EXPECT_EQ(phases.back(), Phase::CANCELED);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::CANCELED), 1);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::ENDED), 0);
    EXPECT_EQ(turns, std::vector<int>{1});

    // The button is now off screen, clipped away by the view: a touch there is the view's.
    phases.clear();
    director.getEventDispatcher().tap({800, 300});
    EXPECT_TRUE(phases.empty());
}

TEST_F(PageViewTest, PagesFollowTheViewAndRemovalKeepsAValidPage) {
    show();
    view->setCurrentPageIndex(2);
    step();
    EXPECT_EQ(view->getPage(1)->getContentSize(), Size(kWidth, 640));
    EXPECT_FLOAT_EQ(view->getPage(1)->getPositionX(), kWidth);
    view->removePageAtIndex(2);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_FLOAT_EQ(view->getScrollOffset(), kWidth);
    view->removeAllPages();
    EXPECT_EQ(view->getCurrentPageIndex(), -1);
    view->scrollToPage(0);  // nothing to scroll to
    step(60);
    EXPECT_EQ(turns, std::vector<int>{2});  // only the jump's

    view->addPage(ui::Layout::create());
    view->setCurrentPageIndex(0);
    view->removeAllPages();  // before the jump's event went out: it has no page to report
    step();
    EXPECT_EQ(turns, std::vector<int>{2});
}
