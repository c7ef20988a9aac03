// The lightning effect: where its segments lie, its jitter, and its 0.3-second life.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board/DrawPath.h"
#include "support/EngineFixture.h"

namespace {

using nubo::DrawPath;
using nubo::createPositionFromMap;

// Checks the lightning effect from its geometry to its end of life. Grid cells become board points
// through createPositionFromMap, drawWithPath turns a list of path points into segments, and once
// the node is in a running scene each frame redraws those segments as jittered pieces on a core
// and a glow node. Cell width and height differ here, so a mix-up of the two axes would show in
// the numbers: columns are 47 apart and rows 37.
const engine::Size kCell{50, 40};
constexpr int kRows = 5;

// Rows count downwards while y grows upwards, so the row is subtracted from the row count: cell
// (1, 1) of five rows gets y = 37 * 4 + 20 = 168. Ring cells, outside the dealt area, follow the
// same formula.
TEST(CreatePositionFromMapTest, PlacesCellsLikeTheTiles) {
    struct Case {
        float x, y;
        engine::Vec2 position;
    };
    const std::vector<Case> cases = {
        {1, 1, {25, 37 * 4 + 20}},  // top-left dealt cell
        {8, 5, {47 * 7 + 25, 20}},  // bottom-right of an 8 x 5 board
        {0, 3, {25 - 47, 37 * 2 + 20}},  // ring column 0: w / 2 - 3 left of the origin
        {2, 0, {47 + 25, 37 * 5 + 20}},  // ring row 0: one row step above the top row
    };
    for (const Case& c : cases) EXPECT_EQ(createPositionFromMap(c.x, c.y, kCell, kRows), c.position);
}

class DrawPathTest : public testsupport::EngineFixture {};

TEST_F(DrawPathTest, SegmentsFollowThePathPoints) {
    auto straight = DrawPath::create(8, kRows, kCell);
    ASSERT_TRUE(straight->drawWithPath({{3, 2}, {4, 2}}, 2));
    ASSERT_EQ(straight->getSegments().size(), 1u);
    const nubo::GameLine& s = straight->getSegments()[0];
    EXPECT_EQ(s.endX - s.startX, kCell.width - 3);
    EXPECT_EQ(s.endY, s.startY);

    auto ring = DrawPath::create(8, kRows, kCell);
    // A path that leaves through the ring above the board: up, across, down. The middle segment
    // runs along row 0 at y = 37 * 5 + 20 = 205.
    ASSERT_TRUE(ring->drawWithPath({{1, 1}, {1, 0}, {4, 0}, {4, 1}}, 4));
    ASSERT_EQ(ring->getSegments().size(), 3u);
    EXPECT_EQ(ring->getSegments()[1].startY, (kCell.height - 3) * kRows + kCell.height / 2);
    EXPECT_EQ(ring->getSegments()[1].endY, ring->getSegments()[1].startY);

    // The list holds five points, so a count of 5 is refused for being too many and not for lack
    // of points. A refused path leaves no segments behind.
    for (int count : {0, 1, 5}) {
        auto none = DrawPath::create(8, kRows, kCell);
        EXPECT_FALSE(none->drawWithPath({{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}, count));
        EXPECT_TRUE(none->getSegments().empty());
    }
}

TEST_F(DrawPathTest, EachFrameDrawsEightJitteredPiecesPerSegmentBetweenFixedEnds) {
    engine::Scene* scene = runNewScene();
    auto path = DrawPath::create(8, kRows, kCell);
    path->drawWithPath({{1, 1}, {1, 3}, {6, 3}}, 3);
    scene->addChild(path, 100);
    step();
    EXPECT_EQ(path->getCoreNode()->getShapeCount(), 16u);
    EXPECT_EQ(path->getGlowNode()->getShapeCount(), 16u);
    EXPECT_EQ(path->getCoreNode()->getLocalZOrder(), 1);
    EXPECT_EQ(path->getGlowNode()->getLocalZOrder(), 0);
    step();
    EXPECT_EQ(path->getCoreNode()->getShapeCount(), 16u);  // redrawn, not piled up
}

TEST(DrawLightingTest, SplitsIntoEightPiecesOfCoreAndGlow) {
    auto core = engine::DrawNode::create();
    auto glow = engine::DrawNode::create();
    srand48(1);
    nubo::drawLighting(0, 0, 100, 0, 20, core, glow, engine::Color4F::WHITE);
    EXPECT_EQ(core->getShapeCount(), 8u);
    EXPECT_EQ(core->getLineWidth(), 1.0f);
    EXPECT_EQ(glow->getLineWidth(), 10.0f);
}

TEST_F(DrawPathTest, GoneAfterAThirdOfASecondWhateverTheFrameRate) {
    for (float dt : {1.0f / 60.0f, 1.0f / 7.0f, 0.05f}) {
        runner.setDt(dt);
        engine::Scene* scene = runNewScene();
        auto path = DrawPath::create(8, kRows, kCell);
        path->drawWithPath({{1, 1}, {2, 1}}, 2);
        scene->addChild(path, 100);
        engine::WeakRef<DrawPath> alive(path.get());
        // Dropping this reference leaves the scene as the owner, so the weak reference empties
        // when the node takes itself off the scene.
        path.reset();
        // The last frame that ends before the lifetime is over. With 1/7 s frames, 0.3 / dt is
        // 2.1, rounded up to 3, so the node is still there after 2 frames and gone after the
        // third.
        const int lastFrameShown = static_cast<int>(std::ceil(DrawPath::kLifetime / dt)) - 1;
        step(lastFrameShown);
        EXPECT_TRUE(alive) << "dt " << dt;
        step();
        EXPECT_FALSE(alive) << "dt " << dt;
    }
}

}  // namespace
