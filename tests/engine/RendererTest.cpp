// The renderer's mapping and clipping: show-all letterboxing with black bars that nothing draws into,
// nested clips that intersect, an empty clip that hides everything, and clips restored when popped.
#include <gtest/gtest.h>

#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "support/RenderFixture.h"

using namespace engine;
using namespace testsupport::colors;

namespace {


// Clips its children to a world rectangle given by the test.
class Clip : public Node {
public:
    static RefPtr<Clip> create(const Rect& world) {
        RefPtr<Clip> c(new Clip());
        c->world_ = world;
        return c;
    }
    void visit(Renderer& renderer, const AffineTransform& parent, uint8_t opacity) const override {
        renderer.pushClip(world_);
        Node::visit(renderer, parent, opacity);
        renderer.popClip();
    }

private:
    Rect world_;
};

class RendererTest : public testsupport::RenderFixture {};

}  // namespace

TEST_F(RendererTest, ShowAllLetterboxesAndKeepsTheBarsBlack) {
    // A square design on the 1136 x 640 frame: scale 1, bars of 248 pixels left and right.
    director.getOpenGLView()->setDesignResolutionSize(640, 640, ResolutionPolicy::ShowAll);
    Scene* scene = runNewScene();
    auto fill = LayerColor::create(kRed);
    EXPECT_EQ(fill->getContentSize(), Size(640, 640));
    scene->addChild(fill);
    auto wide = LayerColor::create(kGreen, 2000, 100);  // reaches far past the design area
    wide->setPosition(-500, 0);
    scene->addChild(wide);
    render();
    auto pixel = [&](int x, int y) { return frame->getPixel(x, y); };
    EXPECT_EQ(pixel(100, 320), kBlack);
    EXPECT_EQ(pixel(247, 320), kBlack);
    EXPECT_EQ(pixel(248, 320), kRed);
    EXPECT_EQ(pixel(887, 320), kRed);
    EXPECT_EQ(pixel(888, 320), kBlack);
    EXPECT_EQ(pixel(100, 600), kBlack) << "the green strip stops at the design area's edge";
    EXPECT_EQ(pixel(300, 600), kGreen);
    EXPECT_EQ(probe(10, 50), kGreen);
}

TEST_F(RendererTest, NestedClipsIntersectAndPoppingRestoresTheOuterOne) {
    Scene* scene = runNewScene();
    auto outer = Clip::create(Rect(100, 100, 200, 200));
    auto inner = Clip::create(Rect(250, 250, 200, 200));  // overlaps the outer clip at 250..300
    auto innerFill = LayerColor::create(kGreen, 1136, 640);
    inner->addChild(innerFill);
    outer->addChild(inner);
    auto after = LayerColor::create(kRed, 1136, 640);  // drawn after the inner clip was popped
    outer->addChild(after, -1);
    auto afterPop = LayerColor::create({0, 0, 255, 255}, 1136, 640);
    outer->addChild(afterPop, 1);
    scene->addChild(outer);
    auto outside = LayerColor::create({255, 255, 0, 255}, 50, 50);
    outside->setPosition(1000, 500);
    scene->addChild(outside);

    auto empty = Clip::create(Rect(600, 100, 0, 100));
    auto hidden = LayerColor::create(kGreen, 1136, 640);
    empty->addChild(hidden);
    scene->addChild(empty);
    render();
    // Inside the outer clip the blue layer (after the inner clip) covers everything.
    EXPECT_EQ(probe(150, 150), Color4B(0, 0, 255, 255));
    EXPECT_EQ(probe(290, 290), Color4B(0, 0, 255, 255));
    EXPECT_EQ(probe(310, 290), kBlack) << "nothing past the outer clip";
    EXPECT_EQ(probe(350, 350), kBlack) << "the inner clip is cut by the outer one";
    EXPECT_EQ(probe(1020, 520), Color4B(255, 255, 0, 255)) << "after the outer clip, the whole frame again";
    EXPECT_EQ(probe(600.5f, 150), kBlack) << "an empty clip shows nothing";
}

TEST_F(RendererTest, TheInnerClipAloneShowsOnlyTheIntersection) {
    Scene* scene = runNewScene();
    auto outer = Clip::create(Rect(100, 100, 200, 200));
    auto inner = Clip::create(Rect(250, 250, 200, 200));
    inner->addChild(LayerColor::create(kGreen, 1136, 640));
    outer->addChild(inner);
    scene->addChild(outer);
    render();
    EXPECT_EQ(probe(275, 275), kGreen);
    EXPECT_EQ(probe(245, 275), kBlack);
    EXPECT_EQ(probe(305, 275), kBlack);
    EXPECT_EQ(probe(275, 305), kBlack);
}
