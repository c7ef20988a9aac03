/*
 * Sends made-up touches to buttons and layouts and checks which phases a listener hears, which
 * picture a button shows and how a layout clips. The fixture puts one button into a running scene,
 * and its listener appends each phase to a log that the tests compare as a whole after a gesture,
 * so a missing, extra or misplaced phase fails. Nothing is really drawn: the pictures are bare
 * nodes with a size, and the one test that draws a frame hands the director a renderer that only
 * records clip rectangles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Renderer.h"
#include "engine/UIButton.h"
#include "engine/UILayout.h"
#include "support/EngineFixture.h"

using namespace engine;
using ui::Widget;
using Phase = ui::Widget::TouchEventType;

namespace {

// A node with a size and nothing to draw is enough here: the tests look at a picture's extent and
// at which node is shown.
RefPtr<Node> image(float w, float h) {
    auto n = Node::create();
    n->setContentSize({w, h});
    return n;
}

// A button 100 x 60 centred at (300, 200), logging its phases.
class WidgetTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        button = makeButton(phases);
        button->setPosition(300, 200);
        scene->addChild(button);
    }
    RefPtr<ui::Button> makeButton(std::vector<Phase>& log) {
        auto b = ui::Button::create();
        b->setNormalImage(image(100, 60));
        b->setPressedImage(image(100, 60));
        b->setDisabledImage(image(100, 60));
        // The log is captured by reference, so it has to outlive every touch sent to the button.
        b->addTouchEventListener([&log](Ref*, Phase p) { log.push_back(p); });
        return b;
    }
    EventDispatcher& events() { return director.getEventDispatcher(); }

    Scene* scene = nullptr;
    RefPtr<ui::Button> button;
    std::vector<Phase> phases;
};

// Records what is drawn between clip pushes.
class ClipLog : public Renderer {
public:
    void drawQuad(const Texture2D&, const Vertex[4], BlendMode) override {}
    void drawTriangles(const Texture2D*, const Vertex*, size_t, BlendMode) override {}
    void fillQuad(const Vec2[4], const Color4B&) override {}
    void drawLine(const Vec2&, const Vec2&, float, const Color4B&) override {}
    void pushClip(const Rect& r) override { clips.push_back(r); ++depth; }
    void popClip() override { --depth; }
    std::vector<Rect> clips;
    // Pushes minus pops: 0 after a frame means that each clip pushed was popped again.
    int depth = 0;
};

}  // namespace

TEST_F(WidgetTest, ButtonReportsPhasesAndShowsPressedPictureWhileOnIt) {
    events().touchBegan(0, {300, 200});
    EXPECT_EQ(button->getShownImage(), button->getPressedImage());
    events().touchMoved(0, {500, 500});  // off the button
    // The normal picture comes back as soon as the finger leaves, before it is lifted.
    EXPECT_EQ(button->getShownImage(), button->getNormalImage());
    events().touchEnded(0, {500, 500});
    // The button covers 250..350 x 170..230, so the release at (500, 500) is outside it and is
    // reported as CANCELED, not ENDED.
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::BEGAN, Phase::MOVED, Phase::CANCELED}));

    phases.clear();
    events().touchBegan(0, {260, 180});
    // Both points lie inside the button, near opposite corners, so a long move within it still
    // ends as a click.
    events().touchMoved(0, {340, 220});
    events().touchEnded(0, {340, 220});
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::BEGAN, Phase::MOVED, Phase::ENDED}));
    EXPECT_EQ(button->getShownImage(), button->getNormalImage());

    phases.clear();
    events().touchBegan(0, {300, 200});
    events().touchCancelled(0);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::BEGAN, Phase::CANCELED}));
}

TEST_F(WidgetTest, DisabledButtonOrDisabledAncestorTakesNoTouch) {
    button->setEnabled(false);
    EXPECT_EQ(button->getShownImage(), button->getDisabledImage());
    events().tap({300, 200});
    button->setEnabled(true);
    auto holder = ui::Layout::create();
    // The button leaves its old parent before it gets a new one; the fixture's own reference keeps
    // it alive in between.
    button->removeFromParent();
    holder->addChild(button);
    scene->addChild(holder);
    holder->setEnabled(false);
    events().tap({300, 200});
    // One check for both taps: the first met a disabled button, the second an enabled button under
    // a disabled holder.
    EXPECT_TRUE(phases.empty());
    holder->setEnabled(true);
    events().tap({300, 200});
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED}));
}

TEST_F(WidgetTest, ClippingLayoutCutsTouchesAndDrawingToItsRectangle) {
    auto layout = ui::Layout::create();
    layout->setContentSize({200, 100});
    layout->setPosition(100, 50);
    layout->setClippingEnabled(true);
    scene->addChild(layout);
    std::vector<Phase> inner;
    auto clipped = makeButton(inner);
    clipped->setPosition(200, 100);  // spans 250..350 x 120..180 on screen; the layout ends at 300 x 150
    layout->addChild(clipped);

    events().tap({280, 170});  // on the button, above the layout
    events().tap({320, 130});  // on the button, right of the layout
    EXPECT_TRUE(inner.empty());
    // Inside both rectangles: the layout covers 100..300 x 50..150 and the button 250..350 x
    // 120..180.
    events().tap({280, 130});
    EXPECT_EQ(inner, (std::vector<Phase>{Phase::BEGAN, Phase::ENDED}));

    ClipLog renderer;
    director.drawScene(renderer);
    ASSERT_EQ(renderer.clips.size(), 1u);
    // The clip is given in screen coordinates: its origin is the layout's position, not the (0, 0)
    // of its own space.
    EXPECT_EQ(renderer.clips[0], Rect(100, 50, 200, 100));
    EXPECT_EQ(renderer.depth, 0);
}

TEST_F(WidgetTest, LayoutHoldsItsBackgroundOutsideItsChildren) {
    auto page = ui::Layout::create();
    page->setContentSize({400, 300});
    page->setBackGroundImageScale9Enabled(true);
    page->setBackGroundImage("map/1.jpg");
    EXPECT_EQ(page->getChildrenCount(), 0u);
    ASSERT_NE(page->getBackGroundImage(), nullptr);
    // With nine-slice on, the background takes the page's size whatever the size of the picture.
    EXPECT_EQ(page->getBackGroundImage()->getContentSize(), Size(400, 300));
    page->setContentSize({500, 320});
    EXPECT_EQ(page->getBackGroundImage()->getContentSize(), Size(500, 320));
    // Resizing the page also centres the background again: 500 / 2 = 250 and 320 / 2 = 160.
    EXPECT_EQ(page->getBackGroundImage()->getPosition(), Vec2(250, 160));
}
