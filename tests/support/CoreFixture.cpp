// The engine core's fresh state around each test.
#include "support/CoreFixture.h"

#include <chrono>
#include <thread>

#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/TimeSource.h"

namespace testsupport {

void CoreFixture::SetUp() {
    director.reset();
    engine::NotificationCenter::getInstance().reset();
    // The frame is as large as the design area, so one design unit is one pixel and touch points
    // need no scaling.
    director.getOpenGLView()->setFrameSize({1136, 640});
    director.getOpenGLView()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ShowAll);
}

void CoreFixture::TearDown() {
    director.reset();
    engine::NotificationCenter::getInstance().reset();
    engine::TimeSource::useRealTime();
}

engine::Scene* CoreFixture::runNewScene() {
    // The local reference ends on return; the scene lives on because the director is running it,
    // so the pointer must not be used after the director lets go of it.
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    step();
    return scene;
}

bool CoreFixture::stepUntil(const std::function<bool()>& done) {
    // The limit uses the steady clock, so a test that fixes TimeSource still times out. When
    // done() holds at once, no frame is stepped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CoreFixture::drag(const engine::Vec2& a, const engine::Vec2& b, int frames) {
    auto& ev = director.getEventDispatcher();
    ev.touchBegan(0, a);
    for (int i = 1; i <= frames; ++i) {
        step();
        // With 4 frames from x 0 to x 100 the moves land at 25, 50, 75 and 100, so the last one
        // reaches b before the finger lifts.
        ev.touchMoved(0, a + (b - a) * (static_cast<float>(i) / frames));
    }
    ev.touchEnded(0, b);
}

}  // namespace testsupport
