/*
 * Checks which listeners hear a touch or a key, in what order, and when they hear nothing.
 * Listeners are tied to nodes, so their order follows what is drawn on top, and leaving the scene
 * silences them. Most tests build targets that log whether they claimed a touch, tap a point and
 * compare the whole log, which shows who was asked as well as who answered. The last test covers
 * the hook that sees input before it is acted on and may hold it back.
 */
#include <gtest/gtest.h>

#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "support/CoreFixture.h"

using namespace engine;

namespace {

class EventDispatcherTest : public testsupport::CoreFixture {
protected:
    // A node covering rect that logs its touch phases and claims touches inside it.
    RefPtr<Node> makeTarget(const std::string& name, const Rect& rect, bool swallow, std::vector<std::string>& log) {
        auto node = Node::create();
        node->setName(name);
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // A plain pointer, because a strong reference inside the callback would let the listener
        // keep its own node alive.
        Node* raw = node.get();
        l->onTouchBegan = [raw, name, &log](Touch* t) {
            // Turned into the node's own space, so the rectangle starts at (0, 0) wherever the
            // node or its parents stand.
            Vec2 p = raw->convertToNodeSpace(t->getLocation());
            bool inside = Rect(0, 0, raw->getContentSize().width, raw->getContentSize().height).containsPoint(p);
            log.push_back(name + (inside ? ":began" : ":skip"));
            // The return value is the claim: a listener that answers false does not hear the end
            // of this touch, so ":skip" is never followed by ":ended".
            return inside;
        };
        l->onTouchEnded = [name, &log](Touch*) { log.push_back(name + ":ended"); };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return node;
    }
    EventDispatcher& events() { return director.getEventDispatcher(); }
};

}  // namespace

TEST_F(EventDispatcherTest, TopmostNodeIsAskedFirstAndSwallows) {
    Scene* scene = runNewScene();
    std::vector<std::string> log;
    auto low = makeTarget("low", Rect(0, 0, 100, 100), true, log);
    auto high = makeTarget("high", Rect(50, 50, 100, 100), true, log);
    scene->addChild(low, 0);
    scene->addChild(high, 1);

    // The targets overlap in 50..100 on both axes. The lower one logs nothing at all: a swallowed
    // touch is not even offered to it.
    events().tap({75, 75});  // the overlap: high is on top and swallows
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "high:ended"}));
    log.clear();
    events().tap({25, 25});  // only low is under the point
    // The upper target is asked first even though the point misses it, and its refusal passes the
    // touch on.
    EXPECT_EQ(log, (std::vector<std::string>{"high:skip", "low:began", "low:ended"}));
}

TEST_F(EventDispatcherTest, FullScreenLayerAboveSwallowsEverythingAndLeavesNoTrace) {
    Scene* scene = runNewScene();
    std::vector<std::string> log;
    auto tile = makeTarget("tile", Rect(0, 0, 100, 100), false, log);
    scene->addChild(tile, 0);
    auto popup = makeTarget("popup", Rect(0, 0, 1136, 640), true, log);
    scene->addChild(popup, 10);
    auto button = makeTarget("button", Rect(500, 300, 100, 50), true, log);
    popup->addChild(button);  // drawn above its popup: asked before it

    events().tap({50, 50});
    // The tile also covers (50, 50) but is missing from the log, because the popup, which is the
    // size of the screen, swallows the touch.
    EXPECT_EQ(log, (std::vector<std::string>{"button:skip", "popup:began", "popup:ended"}));
    log.clear();
    events().tap({550, 320});
    EXPECT_EQ(log, (std::vector<std::string>{"button:began", "button:ended"}));
    log.clear();

    // The test still holds the popup and its button, so it is leaving the scene, not being
    // destroyed, that takes their listeners out.
    popup->removeFromParent();  // its listeners go with it
    events().tap({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"tile:began", "tile:ended"}));
}

TEST_F(EventDispatcherTest, NonSwallowingClaimLetsLowerListenersSeeTheTouch) {
    Scene* scene = runNewScene();
    std::vector<std::string> log;
    auto a = makeTarget("a", Rect(0, 0, 100, 100), false, log);
    auto b = makeTarget("b", Rect(0, 0, 100, 100), false, log);
    scene->addChild(a, 0);
    scene->addChild(b, 1);
    events().tap({10, 10});
    // The touch is offered to both listeners before either hears its end, and the upper one comes
    // first in both rounds.
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "a:began", "b:ended", "a:ended"}));
}

TEST_F(EventDispatcherTest, DisabledPausedAndDetachedListenersHearNothing) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    auto l = EventListenerTouchOneByOne::create();
    int began = 0;
    // Counts the call and claims the touch in one expression: after the increment the value is
    // above 0, so the answer is true.
    l->onTouchBegan = [&](Touch*) { return ++began > 0; };
    events().addEventListenerWithSceneGraphPriority(l, node);

    events().tap({10, 10});
    EXPECT_EQ(began, 0);  // its node is not in the running scene
    scene->addChild(node);
    events().tap({10, 10});
    EXPECT_EQ(began, 1);
    l->setEnabled(false);
    events().tap({10, 10});
    EXPECT_EQ(began, 1);
    l->setEnabled(true);
    // Without cleanup the listener stays registered, so adding the node again is enough to make it
    // hear touches, with no second registration.
    node->removeFromParentAndCleanup(false);  // paused, still registered
    events().tap({10, 10});
    EXPECT_EQ(began, 1);
    scene->addChild(node);  // resumes
    events().tap({10, 10});
    EXPECT_EQ(began, 2);
}

TEST_F(EventDispatcherTest, ListenerRemovedInsideItsOwnHandlerIsSafe) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    scene->addChild(node);
    auto l = EventListenerTouchOneByOne::create();
    int began = 0;
    EventListenerTouchOneByOne* raw = l.get();
    l->onTouchBegan = [&](Touch*) {
        ++began;
        // The listener takes itself out while its handler is running. The dispatcher held the last
        // reference, so it has to keep the listener alive until the handler returns, and has to
        // cope with the claim that still follows.
        director.getEventDispatcher().removeEventListener(raw);
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
    l.reset();  // the dispatcher holds the only reference now
    events().tap({1, 1});
    events().tap({1, 1});
    // The second tap finds no listener, so the count stays at 1.
    EXPECT_EQ(began, 1);
}

TEST_F(EventDispatcherTest, KeyboardBackReachesRunningListenersOnly) {
    Scene* scene = runNewScene();
    auto node = Node::create();
    scene->addChild(node);
    auto kb = EventListenerKeyboard::create();
    std::vector<KeyCode> keys;
    kb->onKeyReleased = [&](KeyCode k) { keys.push_back(k); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(kb, node);
    events().keyReleased(KeyCode::Back);
    kb->setEnabled(false);
    events().keyReleased(KeyCode::Back);
    kb->setEnabled(true);
    node->removeFromParent();
    events().keyReleased(KeyCode::Back);
    // Three releases were sent: to a running listener, to a disabled one and to one whose node had
    // left. Only the first may appear.
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back}));
}

TEST_F(EventDispatcherTest, TheInputHookSeesWhatWouldBeActedOnAndDecidesWhetherItIs) {
    Scene* scene = runNewScene();
    std::vector<std::string> log;
    auto target = makeTarget("t", Rect(0, 0, 100, 100), true, log);
    scene->addChild(target);
    std::vector<InputEvent> seen;
    bool pass = true;
    int owner = 0;
    // The address of owner identifies the hook for a later clear. The hook first records the
    // event, then answers whether it may be acted on.
    events().setInputHook(&owner, [&](const InputEvent& e) {
        seen.push_back(e);
        return pass;
    });
    events().touchMoved(3, {5, 5});  // no such touch: nothing to act on, so the hook hears nothing
    events().tap({10, 10});
    // A tap is two events, a begin and an end. Were the stray move above reported, this would be
    // 3.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, InputEvent::Kind::TouchBegan);
    EXPECT_EQ(seen[1].kind, InputEvent::Kind::TouchEnded);
    EXPECT_EQ(seen[1].location, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"t:began", "t:ended"}));

    pass = false;  // a playback keeps the player's hand away ...
    events().tap({10, 10});
    // Still the two entries of the first tap: a refused touch does not reach the target.
    EXPECT_EQ(log.size(), 2u);
    // The hook still answers false, yet both events reach the target and the log grows from 2 to
    // 4: deliver does not ask the hook for leave.
    events().deliver({InputEvent::Kind::TouchBegan, 0, {20, 20}, KeyCode::Unknown, {}});  // ... and plays its own
    events().deliver({InputEvent::Kind::TouchEnded, 0, {20, 20}, KeyCode::Unknown, {}});
    EXPECT_EQ(log.size(), 4u);

    events().setEnabled(false);
    // Taken afresh here, so the checks below do not depend on how many events the refused tap
    // reported.
    const size_t heard = seen.size();
    events().keyReleased(KeyCode::Back);
    events().tap({10, 10});
    EXPECT_EQ(seen.size(), heard) << "nothing is acted on while the dispatcher is off";
    events().setEnabled(true);

    int other = 0;
    events().clearInputHook(&other);  // not its hook: stays
    events().keyReleased(KeyCode::Back);
    // The hook still refuses events at this point; the count shows that it is asked, not that the
    // key was acted on.
    EXPECT_EQ(seen.size(), heard + 1);
    // With the right key the hook goes, and the last release leaves the count where it was.
    events().clearInputHook(&owner);
    events().keyReleased(KeyCode::Back);
    EXPECT_EQ(seen.size(), heard + 1);
}
