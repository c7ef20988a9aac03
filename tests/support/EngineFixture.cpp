#include "support/EngineFixture.h"

#include <chrono>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/TimeSource.h"

namespace testsupport {

void EngineFixture::SetUp() {
    director.reset();
    engine::NotificationCenter::getInstance().reset();
    engine::AudioEngine::getInstance().reset();
    director.getOpenGLView()->setFrameSize({1136, 640});
    director.getOpenGLView()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ShowAll);
}

void EngineFixture::TearDown() {
    director.reset();
    engine::NotificationCenter::getInstance().reset();
    engine::AudioEngine::getInstance().reset();
    engine::TimeSource::useRealTime();
}

engine::Scene* EngineFixture::runNewScene() {
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    step();
    return scene;
}

bool EngineFixture::stepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void EngineFixture::drag(const engine::Vec2& a, const engine::Vec2& b, int frames) {
    auto& ev = director.getEventDispatcher();
    ev.touchBegan(0, a);
    for (int i = 1; i <= frames; ++i) {
        step();
        ev.touchMoved(0, a + (b - a) * (static_cast<float>(i) / frames));
    }
    ev.touchEnded(0, b);
}

}  // namespace testsupport
