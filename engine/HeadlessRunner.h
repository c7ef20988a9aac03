// Steps the director frame by frame with a fixed frame time, without a window: tests, tools and the
// headless game use it. Time in a test is exactly frames x dt.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class HeadlessRunner {
public:
    explicit HeadlessRunner(float dt = 1.0f / 60.0f) : dt_(dt) {}

    // Runs n frames (each: the director's mainLoop(dt), then the after-frame hook).
    void step(int frames = 1);
    // Runs frames until the given simulated time has passed (rounded up to whole frames).
    void advance(double seconds);
    // Runs frames until pred() holds or maxFrames ran; returns whether it holds.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames);

    float getDt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }
    uint64_t getFrame() const { return frame_; }

    // Called after every frame with its number (1-based): drawing, screenshots, scripted input.
    void setAfterFrame(std::function<void(uint64_t frame)> hook) { afterFrame_ = std::move(hook); }

private:
    float dt_;
    uint64_t frame_ = 0;
    std::function<void(uint64_t)> afterFrame_;
};

}  // namespace engine
