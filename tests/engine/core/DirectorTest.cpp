/*
 * Steps the director frame by frame and checks when scene changes, timed calls, work from other
 * threads and the frame hook take effect. A scene change is only a request until the next step, so
 * tests look at the running scene both before and after it. The probe scenes write their entering
 * and leaving into a log owned by the fixture and count their updates, which lets a test compare
 * the order of changes and see whether a scene is still being stepped.
 */
#include <gtest/gtest.h>

#include "engine/MainThreadQueue.h"
#include "engine/TransitionScene.h"
#include "support/CoreFixture.h"

#include <thread>

using namespace engine;

namespace {

// A scene that records its life cycle and frames.
class ProbeScene : public Scene {
public:
    // The log is kept by reference, so it has to outlive the scene. The constructor is private, so
    // a scene starts out held by a RefPtr.
    static RefPtr<ProbeScene> create(std::string name, std::vector<std::string>& log) {
        return RefPtr<ProbeScene>(new ProbeScene(std::move(name), log));
    }
    void onEnter() override {
        Scene::onEnter();
        log_.push_back(name_ + ":enter");
        // Without this the director would not call update and frames would stay 0. It is asked for
        // at each entry, so a scene that comes back counts again.
        scheduleUpdate();
    }
    void onExit() override {
        log_.push_back(name_ + ":exit");
        Scene::onExit();
    }
    void update(float) override { ++frames; }
    int frames = 0;

private:
    ProbeScene(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>& log_;
};

class DirectorTest : public testsupport::CoreFixture {
protected:
    std::vector<std::string> log;  // outlives the scenes, which the fixture tears down after the test
};

}  // namespace

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
    auto a = ProbeScene::create("a", log);
    director.runWithScene(a);
    EXPECT_EQ(director.getRunningScene(), nullptr);
    step();
    EXPECT_EQ(director.getRunningScene(), a.get());
    auto b = ProbeScene::create("b", log);
    director.replaceScene(b);
    EXPECT_EQ(director.getRunningScene(), a.get());
    step();
    EXPECT_EQ(director.getRunningScene(), b.get());
    // The old scene leaves before the new one enters, so the two are not on stage together.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter", "a:exit", "b:enter"}));
}

TEST_F(DirectorTest, PushAndPopReenterTheSceneBelow) {
    auto menu = ProbeScene::create("menu", log);
    director.runWithScene(menu);
    step();
    auto run = ProbeScene::create("run", log);
    director.pushScene(run);
    step(3);
    // Read after the push has taken effect in the first of the three steps; from here on the count
    // must stand still.
    int menuFrames = menu->frames;
    step(3);
    EXPECT_EQ(menu->frames, menuFrames);  // the scene below is off stage
    director.popScene();
    step();
    EXPECT_EQ(director.getRunningScene(), menu.get());
    // The popped scene leaves before the one below enters again, and that one gets a second enter,
    // not some separate resume.
    EXPECT_EQ(log, (std::vector<std::string>{"menu:enter", "menu:exit", "run:enter", "run:exit", "menu:enter"}));
}

TEST_F(DirectorTest, FadeTransitionLastsItsLengthAndBlocksInput) {
    auto a = ProbeScene::create("a", log);
    director.runWithScene(a);
    step();
    auto b = ProbeScene::create("b", log);
    // 0.1 s is six frames at 1/60 s each, which is why six steps follow the one that starts the
    // transition.
    director.replaceScene(TransitionFade::create(0.1f, b));
    step();  // transition starts: b enters at once, a stays until the end
    EXPECT_FALSE(director.getEventDispatcher().isEnabled());
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(a->isRunning());
    step(6);  // 0.1 s
    step();   // the change applies at the start of the next frame
    EXPECT_EQ(director.getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(director.getEventDispatcher().isEnabled());
}

TEST_F(DirectorTest, BackgroundStopsTheFrameLoopButNotTheMainThreadQueue) {
    auto a = ProbeScene::create("a", log);
    director.runWithScene(a);
    step();
    director.stopAnimation();
    int frames = a->frames;
    bool ran = false;
    // Joining before the next step makes sure that the work is queued by then. The inner function
    // runs later, inside step on the test's own thread, so the plain bool needs no lock.
    std::thread([&] { MainThreadQueue::getInstance().post([&] { ran = true; }); }).join();
    step(5);
    EXPECT_EQ(a->frames, frames);
    EXPECT_TRUE(ran);
    director.startAnimation();
    step();
    // Exactly one more frame: the five steps spent stopped are not made up for.
    EXPECT_EQ(a->frames, frames + 1);
}

TEST_F(DirectorTest, DelayedCallsAndUnscheduleFromInsideACallback) {
    Scene* scene = runNewScene();
    int once = 0, ticks = 0;
    scene->scheduleOnce([&](float) { ++once; }, 0.2f, "once");
    scene->schedule(
        [&](float) {
            // The timer removes itself while it is being run. With an interval of 0 it ticks on
            // each frame, so the count has to stop at 3 though many more steps follow.
            if (++ticks == 3) scene->unschedule("tick");
        },
        0.0f, "tick");
    step(11);
    EXPECT_EQ(once, 0);  // 11/60 < 0.2
    // The twelfth step brings the time to 12/60 = 0.2 s, and the call comes on that step, not on
    // the one after.
    step(1);
    EXPECT_EQ(once, 1);
    step(30);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DirectorTest, ReplacingTheRootDropsScenesKeptBelow) {
    auto menu = ProbeScene::create("menu", log);
    director.runWithScene(menu);
    step();
    director.pushScene(ProbeScene::create("run", log));
    step();
    WeakRef<Scene> below(menu.get());
    // Drops the test's own reference, so only the director still holds the scene below and the
    // weak reference shows when it lets go.
    menu.reset();
    auto map = ProbeScene::create("map", log);
    director.replaceRootScene(TransitionFade::create(0.1f, map));
    // Ten steps cover the start of the fade, its six frames and the final change.
    step(10);
    EXPECT_EQ(director.getRunningScene(), map.get());
    // Both older scenes are gone: the one that was running and the one under it.
    EXPECT_EQ(director.getSceneStackDepth(), 1u);
    EXPECT_FALSE(below);  // the hidden scene was released, not kept for ever
}

TEST_F(DirectorTest, TheFrameHookGivesEachSteppedFrameItsTimeBeforeQueuedWork) {
    auto scene = ProbeScene::create("s", log);
    director.runWithScene(scene);
    std::vector<std::string> order;
    int owner = 0;
    // The address of owner is the key under which the hook is set. The hook is given the step's
    // own time, 1/60, and the 0.5 it returns is what the frame uses, as the delta and total time
    // below show.
    director.setFrameHook(&owner, [&](float dt) {
        order.push_back("hook " + std::to_string(dt));
        // The hook is called before the frame counts as begun, while the queued work below already
        // runs inside it.
        EXPECT_FALSE(director.isInFrame());
        return 0.5f;
    });
    MainThreadQueue::getInstance().post([&] {
        order.push_back("queued");
        EXPECT_TRUE(director.isInFrame());
    });
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"hook " + std::to_string(1.0f / 60), "queued"}));
    EXPECT_FLOAT_EQ(director.getDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(director.getTotalTime(), 0.5);

    director.stopAnimation();  // in the background nothing steps, so nothing is handed to the hook
    step(3);
    EXPECT_EQ(order.size(), 2u);
    director.startAnimation();
    int other = 0;
    // A key that did not set the hook leaves it in place, so the next step still reaches it and
    // the count goes from 2 to 3.
    director.clearFrameHook(&other);
    step();
    EXPECT_EQ(order.size(), 3u);
    director.clearFrameHook(&owner);
    step();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_FALSE(director.isInFrame());
}
