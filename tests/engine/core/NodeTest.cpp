#include <gtest/gtest.h>

#include "engine/Layer.h"
#include "engine/Node.h"
#include "support/CoreFixture.h"

using namespace engine;

namespace {

class NodeTest : public testsupport::CoreFixture {};

std::vector<std::string> names(const Node& parent) {
    std::vector<std::string> out;
    for (const auto& c : parent.getChildren()) out.push_back(c->getName());
    return out;
}

}  // namespace

TEST_F(NodeTest, ChildrenSortByZThenArrival) {
    auto parent = Node::create();
    for (auto [name, z] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 0}, {"c", 1}, {"d", -1}, {"e", 0}}) {
        auto n = Node::create();
        parent->addChild(n, z, name);
    }
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
    // Raising z moves the node behind every node of that z that was there before.
    parent->getChildByName("b")->setLocalZOrder(1);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "e", "a", "c", "b"}));
}

TEST_F(NodeTest, ParentHoldsAReferenceAndWeakRefEmptiesWhenTheNodeDies) {
    WeakRef<Node> weak;
    {
        auto parent = Node::create();
        {
            auto child = Node::create();
            weak = child.get();
            parent->addChild(child);
        }
        ASSERT_TRUE(weak);  // the parent keeps it alive
        EXPECT_EQ(weak->getParent(), parent.get());
        parent->removeAllChildren();
        EXPECT_FALSE(weak);  // removing the last owner destroys it, and the handle says so
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConversionRoundTrips) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    auto child = Node::create();
    child->setContentSize({50, 50});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 20);
    parent->addChild(child);

    // The child's centre (25, 25 in its own space) sits at its position in the parent.
    Vec2 world = child->convertToWorldSpace({25, 25});
    EXPECT_FLOAT_EQ(world.x, 100 + 10 * 2);
    EXPECT_FLOAT_EQ(world.y, 50 + 20 * 2);
    Vec2 local = child->convertToNodeSpace({100, 50});
    EXPECT_FLOAT_EQ(local.x, 25 - 10);
    EXPECT_FLOAT_EQ(local.y, 25 - 20);

    // Rotation is clockwise; the turn about the vertical axis squashes width only.
    child->setRotation(90);
    Vec2 right = child->convertToWorldSpace({35, 25});  // 10 to the right of centre
    EXPECT_NEAR(right.x, 120, 1e-3);
    EXPECT_NEAR(right.y, 90 - 20, 1e-3);
    child->setRotation(0);
    child->setTurnAngle(60);  // cos 60 = 0.5
    Vec2 squashed = child->convertToWorldSpace({35, 25});
    EXPECT_NEAR(squashed.x, 120 + 10 * 2 * 0.5f, 1e-3);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* scene = runNewScene();
    auto layer = Layer::create();
    auto child = Node::create();
    layer->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(layer);
    EXPECT_TRUE(child->isRunning());
    layer->removeFromParent();
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, NormalizedPositionUsesTheParentSize) {
    auto parent = Node::create();
    parent->setContentSize({200, 100});
    auto child = Node::create();
    child->setNormalizedPosition({0.5f, 0.25f});  // before it has a parent
    parent->addChild(child);
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));
}
