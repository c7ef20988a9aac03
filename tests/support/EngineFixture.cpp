#include "support/EngineFixture.h"

#include "engine/AudioEngine.h"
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

}  // namespace testsupport
