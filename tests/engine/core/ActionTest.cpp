/*
 * Steps actions frame by frame at 60 frames a second and checks on which frame they finish and
 * what they leave on their node. The tests start an action, step past or part way through its
 * length, then read the node or a counter that a callback in the sequence changes. Several tests
 * are about lifetime: they keep only a weak reference to a node, so that it turns empty once the
 * scene and the action manager have let go. The easing curves are checked directly, with no scene
 * or frames.
 */
#include <gtest/gtest.h>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "support/CoreFixture.h"

using namespace engine;

namespace {
class ActionTest : public testsupport::CoreFixture {};
}  // namespace

TEST_F(ActionTest, SequenceWithDelaysLandsOnTheExpectedFrame) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    scene->addChild(node);
    std::vector<uint64_t> calls;  // which step (1-based, counted from runAction) each call came in
    const uint64_t start = runner.getFrame();
    // The play scene's start: four pulses of 0.5 s, then Go; a call after 1.0 s more.
    auto pulse = Sequence::create({ScaleTo::create(0.2f, 1.1f), DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.0f)});
    // A pulse lasts 0.2 + 0.1 + 0.2 = 0.5 s, so four take 2.0 s, or 120 frames. Were a frame lost
    // at each of the twelve parts, the first call would come at 132. The + 1 makes the first step
    // after runAction count as 1.
    node->runAction(Sequence::create({Repeat::create(pulse, 4), CallFunc::create([&] { calls.push_back(runner.getFrame() - start + 1); }),
                                      DelayTime::create(1.0f), CallFunc::create([&] { calls.push_back(runner.getFrame() - start + 1); })}));
    // Far more than the 180 steps needed, so a call made twice would show in the count.
    step(400);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], 120u);  // 2.0 s at 60 frames a second
    EXPECT_EQ(calls[1], 180u);  // 1.0 s later
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, IntervalActionsReachTheirExactEndValues) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    node->setPosition(10, 10);
    node->setOpacity(255);
    scene->addChild(node);
    node->runAction(MoveTo::create(0.25f, {110, 60}));
    node->runAction(FadeOut::create(0.3f));
    // Three actions run side by side on different properties. This one overshoots 2.0 on its way,
    // so the exact end value has to come from its last step.
    node->runAction(EaseElasticOut::create(ScaleTo::create(0.8f, 2.0f)));
    step(10);  // 1/6 s: part way
    EXPECT_GT(node->getPositionX(), 10);
    EXPECT_LT(node->getPositionX(), 110);
    // 70 steps in all, where the longest action, 0.8 s, needs 48.
    step(60);
    EXPECT_EQ(node->getPosition(), Vec2(110, 60));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
}

TEST(EaseCurveTest, ElasticAndBounceShapes) {
    // Elastic-out overshoots 1 early and ends exactly at 1; bounce-out stays within [0, 1].
    EXPECT_GT(EaseElasticOut::curve(0.15f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(EaseElasticOut::curve(1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(EaseElasticOut::curve(0.0f, 0.3f), 0.0f);
    for (float t = 0; t <= 1.0f; t += 0.05f) {
        EXPECT_GE(EaseBounceOut::curve(t), 0.0f);
        EXPECT_LE(EaseBounceOut::curve(t), 1.0f + 1e-6f);
    }
    // Checked apart from the loop: adding 0.05f over and over gathers rounding error, so the loop
    // may not land on exactly 1.
    EXPECT_NEAR(EaseBounceOut::curve(1.0f), 1.0f, 1e-6);
}

TEST_F(ActionTest, BezierFollowsTheCubicCurve) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    node->setPosition(0, 0);
    scene->addChild(node);
    // Two control points, then the end point. From (0, 0) at t = 0.5 the weights are 1/8, 3/8, 3/8
    // and 1/8, which gives x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
    BezierConfig c{{0, 100}, {100, 100}, {100, 0}};
    node->runAction(BezierTo::create(1.0f, c));
    step(30);  // t = 0.5
    Vec2 mid = BezierTo::pointAt({0, 0}, c.controlPoint1, c.controlPoint2, c.endPosition, 0.5f);
    EXPECT_NEAR(mid.x, 50, 1e-4);
    EXPECT_NEAR(mid.y, 75, 1e-4);
    // A wider margin than for the formula itself, since the node's t is a sum of thirty rounded
    // frame times.
    EXPECT_NEAR(node->getPositionX(), mid.x, 0.5);
    EXPECT_NEAR(node->getPositionY(), mid.y, 0.5);
    step(31);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTest, NodeRemovedWhileItsActionRunsIsStoppedAndFreed) {
    Scene* scene = runNewScene();
    WeakRef<Node> weak;
    int calls = 0;
    {
        auto node = Node::create();
        // After this block the test holds no strong reference, so the weak one tells whether the
        // scene and the action manager have released the node.
        weak = node.get();
        scene->addChild(node);
        node->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })}));
    }
    step(10);
    weak->removeFromParent();  // with cleanup: its actions stop
    EXPECT_FALSE(weak);
    // Runs past the 0.5 s at which the call would have come, so a count of 0 proves that the
    // action stopped.
    step(60);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(director.getActionManager().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionThatRemovesItsOwnNodeMidSequence) {
    Scene* scene = runNewScene();
    WeakRef<Node> weak;
    int after = 0;
    {
        auto node = Node::create();
        weak = node.get();
        scene->addChild(node);
        // The node is removed, and here also freed, while its own sequence is being stepped. The
        // manager has to survive that and must not go on to the last call.
        node->runAction(Sequence::create({ScaleTo::create(0.11f, 0.0f), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    }
    step(20);
    EXPECT_FALSE(weak);
    EXPECT_EQ(after, 0);  // the sequence stopped with its node
}

TEST_F(ActionTest, ActionsOnADetachedNodeWaitUntilItEntersButTheManagerCanRunThemDirectly) {
    auto toast = Node::create();
    // Handed to the manager with false, the action runs though its node is in no scene; runAction
    // below leaves the same kind of action waiting.
    director.getActionManager().addAction(MoveBy::create(0.5f, {0, -40}), toast, false);
    step(60);
    EXPECT_EQ(toast->getPosition(), Vec2(0, -40));  // a node in no scene, driven directly

    Scene* scene = runNewScene();
    auto tile = Node::create();
    tile->runAction(MoveBy::create(0.5f, {10, 0}));
    step(60);
    EXPECT_EQ(tile->getPosition(), Vec2(0, 0));  // waits while detached
    scene->addChild(tile);
    step(60);
    EXPECT_EQ(tile->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, OrbitTurnGoesEdgeOnAndBack) {
    Scene* scene = runNewScene();
    auto card = Node::create();
    scene->addChild(card);
    bool edgeOn = false;
    // The first half turns from 0 by 90 degrees and the second from 270 by 90, so the end, 360,
    // reads as 0. The edge-on angle is checked inside the sequence because the second half
    // replaces it straight afterwards.
    card->runAction(Sequence::create({OrbitTurn::create(0.5f, 1, 0, 0, 90, 0, 0), CallFunc::create([&] {
                                          edgeOn = std::abs(card->getTurnAngle() - 90.0f) < 1e-3f;
                                      }),
                                      OrbitTurn::create(0.5f, 1, 0, 270, 90, 0, 0)}));
    step(61);
    EXPECT_TRUE(edgeOn);
    EXPECT_FLOAT_EQ(card->getTurnAngle(), 0.0f);
}

TEST_F(ActionTest, ClearingTheManagerStopsEveryActionAndFreesNodesOnlyHeldByThem) {
    Scene* scene = runNewScene();
    auto kept = Node::create();
    scene->addChild(kept);
    // This action has no end of its own, so only clearing the manager can bring the count to 0.
    kept->runAction(RepeatForever::create(Sequence::create({ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f)})));
    WeakRef<Node> loose;
    {
        auto node = Node::create();  // held by nothing but its action's target reference
        loose = node.get();
        director.getActionManager().addAction(MoveBy::create(1.0f, {10, 0}), node.get(), false);
    }
    // Well short of the 60 frames the move needs: the action is still running, and still holding
    // its node, when the manager is cleared.
    step(5);
    director.getActionManager().clear();  // what the director's reset does at the end of a run
    EXPECT_EQ(director.getActionManager().getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(loose);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
}
