// A test fixture that gives every test a fresh engine core: an empty director with a 1136 x 640 design
// area, no scenes, no listeners, no timers, no notifications, and a headless runner stepping 1/60 s
// frames. Needs the engine core only (EngineFixture adds the media).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/Director.h"
#include "engine/HeadlessRunner.h"
#include "engine/Scene.h"

namespace testsupport {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a scene, runs it, and steps one frame so that it is on stage.
    engine::Scene* runNewScene();
    void step(int frames = 1) { runner.step(frames); }
    void advance(double seconds) { runner.advance(seconds); }
    // Steps frames until done() holds (replies from a real server on 127.0.0.1 arrive between frames),
    // giving the server's threads a moment between frames; false when 20 s pass first.
    bool stepUntil(const std::function<bool()>& done);
    // A finger from a to b over the given frames, one move a frame, then lifted.
    void drag(const engine::Vec2& a, const engine::Vec2& b, int frames);

    engine::HeadlessRunner runner;
    engine::Director& director = engine::Director::getInstance();
};

}  // namespace testsupport
