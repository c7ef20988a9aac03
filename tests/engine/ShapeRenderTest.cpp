// Draw nodes, progress nodes and frame animations, drawn into the headless frame.
#include <gtest/gtest.h>

#include "engine/ActionInterval.h"
#include "engine/Animate.h"
#include "engine/DrawNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/RenderFixture.h"

using namespace engine;
using namespace testsupport::colors;

namespace {


// Fixture for shapes that need no atlas. A test adds nodes to the scene, calls render() and then
// probes single points of the frame, with y running upward.
class ShapeRenderTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        // White shows a tint unchanged, and at 100 points a side one percent of a bar is one point
        // wide.
        testsupport::writePicture(dir.file("white.png"), 100, 100, kWhite);
    }
    // A 100 x 100 white progress node with its bottom-left corner at (x, y).
    ProgressTimer* progress(float x, float y) {
        auto p = ProgressTimer::create(Sprite::create("white.png"));
        p->setAnchorPoint({0, 0});
        p->setPosition(x, y);
        scene->addChild(p);
        // The scene holds the node from addChild on, so the raw pointer stays usable after the
        // local p is gone, as long as the node stays in the scene.
        return p.get();
    }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(ShapeRenderTest, DrawNodeLinesRectsPolygonsAndClear) {
    auto d = DrawNode::create();
    scene->addChild(d);
    d->drawSolidRect({100, 100}, {200, 150}, Color4F(1, 0, 0, 1));
    // The width is state of the node and applies to the lines drawn after it, which is why it is
    // set back to 1 before the thin line.
    d->setLineWidth(10);
    d->drawLine({300, 100}, {500, 100}, Color4F(0, 1, 0, 1));
    d->setLineWidth(1);
    d->drawLine({300, 200}, {500, 200}, Color4F(0, 0, 1, 1));
    // The 6 works as a radius. The probe at x = 596 lies 4 outside the end at 600, which a cap of
    // radius 3 would not reach.
    d->drawSegment({600, 100}, {700, 100}, 6, Color4F(1, 1, 0, 1));
    Vec2 tri[3] = {{800, 100}, {900, 100}, {850, 200}};
    // White at alpha 0.5 over black gives 0.5 * 255, about 128. The opaque border is 2 wide and
    // centred on the edge, so on the base it spans y = 99..101.
    d->drawPolygon(tri, 3, Color4F(1, 1, 1, 0.5f), 2, Color4F(1, 0, 1, 1));
    d->drawLine({300, 300}, {500, 300}, Color4F(1, 1, 1, 0.3f));
    render();
    expectPixel(150, 125, {255, 0, 0, 255});
    expectPixel(205, 125, kBlack);
    expectPixel(400, 104, {0, 255, 0, 255});  // 10 wide: 95..105
    expectPixel(400, 96, {0, 255, 0, 255});
    expectPixel(400, 107, kBlack);
    expectPixel(400, 199.5f, {0, 0, 255, 255}, 90);  // thin line: one pixel row
    expectPixel(400, 203, kBlack);
    expectPixel(596, 100, {255, 255, 0, 255});  // round cap reaches past the end
    expectPixel(850, 130, {128, 128, 128, 255}, 3);  // half-transparent fill
    expectPixel(850, 100.5f, {255, 0, 255, 255}, 90);  // border on the base
    expectPixel(400, 299.5f, {77, 77, 77, 255}, 30);   // alpha 0.3 white over black

    EXPECT_GT(d->getShapeCount(), 0u);
    d->clear();
    EXPECT_EQ(d->getShapeCount(), 0u);
    // A second render is needed because probes read the frame as last drawn, not the node's
    // current shapes.
    render();
    expectPixel(150, 125, kBlack);
}

TEST_F(ShapeRenderTest, BarFillsFromTheMidpointAlongTheChangeRate) {
    ProgressTimer* left = progress(100, 100);
    left->setType(ProgressTimer::Type::BAR);
    // The midpoint's x of 0 pins the left edge and the change rate lets only x shrink, so 25 %
    // covers x = 100..125. Probes on either side, at 124 and 126, fix the edge.
    left->setMidpoint({0, 1});
    left->setBarChangeRate({1, 0});
    left->setPercentage(25);

    ProgressTimer* reversed = progress(300, 100);
    reversed->setType(ProgressTimer::Type::BAR);
    reversed->setMidpoint({0, 1});
    reversed->setBarChangeRate({1, 0});
    // Reversing fills from the opposite end: the same 25 % now covers x = 375..400, so 374 is
    // still black.
    reversed->setReverseDirection(true);
    reversed->setPercentage(25);

    ProgressTimer* upward = progress(500, 100);
    upward->setType(ProgressTimer::Type::BAR);
    // Here y = 0 pins the bottom edge and 60 % reaches up to y = 160, between the probes at 158
    // and 162.
    upward->setMidpoint({0.5f, 0});
    upward->setBarChangeRate({0, 1});
    upward->setPercentage(60);
    render();
    expectPixel(110, 150, kWhite);
    expectPixel(124, 150, kWhite);
    expectPixel(126, 150, kBlack);
    expectPixel(390, 150, kWhite);
    expectPixel(374, 150, kBlack);
    expectPixel(550, 158, kWhite);
    expectPixel(550, 162, kBlack);
    expectPixel(502, 150, kWhite);  // full width: the change rate's x is 0
}

TEST_F(ShapeRenderTest, RadialSweepsClockwiseFromTwelveOClock) {
    ProgressTimer* quarter = progress(100, 100);
    // No type is set in this test, so it also relies on the radial sweep being the default.
    quarter->setPercentage(25);  // the top-right quarter
    ProgressTimer* reverse = progress(300, 100);
    reverse->setReverseDirection(true);
    reverse->setPercentage(25);  // the top-left quarter
    ProgressTimer* most = progress(500, 100);
    most->setPercentage(90);
    ProgressTimer* clamped = progress(700, 100);
    clamped->setPercentage(250);
    EXPECT_EQ(clamped->getPercentage(), 100);
    // Leaves this node at 0 %, so its centre at (750, 150) must come out black in the render
    // below.
    clamped->setPercentage(-5);
    EXPECT_EQ(clamped->getPercentage(), 0);
    render();
    expectPixel(175, 175, kWhite);
    expectPixel(125, 175, kBlack);
    expectPixel(175, 125, kBlack);
    expectPixel(125, 125, kBlack);
    expectPixel(325, 175, kWhite);
    expectPixel(375, 175, kBlack);
    // 90 %: everything but the wedge just left of twelve o'clock.
    expectPixel(575, 125, kWhite);
    expectPixel(525, 125, kWhite);
    expectPixel(510, 195, kWhite);  // 41.6 degrees left of twelve: shown
    expectPixel(540, 195, kBlack);  // 12.5 degrees left: in the missing 36 degrees
    expectPixel(750, 150, kBlack);
}

TEST_F(ShapeRenderTest, ProgressToDrivesThePercentageAndColourTints) {
    ProgressTimer* ring = progress(100, 100);
    ring->setColor({255, 0, 0});
    ring->setPercentage(100);
    // Runs from the current 100 down to 0 in one second. Half a second gives about 50, with a
    // tolerance of 2 for the frame steps.
    ring->runAction(ProgressTo::create(1.0f, 0.0f));
    advance(0.5);
    EXPECT_NEAR(ring->getPercentage(), 50, 2);
    render();
    // Half a sweep covers the right side, and this point is at three o'clock, well inside it.
    expectPixel(175, 150, {255, 0, 0, 255});
    // Brings the total to 1.1 s, past the end of the action, where the value must be exactly 0.
    advance(0.6);
    EXPECT_EQ(ring->getPercentage(), 0);
}

TEST_F(ShapeRenderTest, AnimateShowsEachFrameForItsDelay) {
    std::vector<RefPtr<SpriteFrame>> frames;
    const Color4B colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 3; ++i) {
        std::string name = "f" + std::to_string(i) + ".png";
        testsupport::writePicture(dir.file(name), 20, 20, colours[i]);
        frames.push_back(SpriteFrame::create(name));
    }
    auto sprite = Sprite::createWithSpriteFrame(frames[0]);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    // Three frames of 0.1 s played in 2 loops last 0.6 s, which is 36 steps at 60 frames a second.
    auto animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);
    auto animate = Animate::create(animation);
    sprite->runAction(animate);
    std::vector<int> seen;
    for (int i = 0; i < 36; ++i) {
        step();
        // Records an index only when it changes, so 36 samples shrink to the order in which the
        // frames appeared.
        if (seen.empty() || seen.back() != animate->getCurrentFrameIndex()) seen.push_back(animate->getCurrentFrameIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // After the last loop the sprite keeps the final frame and does not return to the first.
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    render();
    expectPixel(100, 100, colours[2]);
}
