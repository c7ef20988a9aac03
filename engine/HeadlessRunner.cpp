/*
 * Drives the director in steps of dt_. Both advance and stepUntil go through step, so each frame
 * is counted and reaches the hook.
 */
#include "engine/HeadlessRunner.h"

#include <cmath>

#include "engine/Director.h"

namespace engine {

void HeadlessRunner::step(int frames) {
    auto& director = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        director.mainLoop(dt_);
        ++frame_;
        if (afterFrame_) afterFrame_(frame_);
    }
}

void HeadlessRunner::advance(double seconds) {
    // The slack absorbs rounding: a quotient of 60.0000005 gives 60 frames, not 61.
    int frames = static_cast<int>(std::ceil(seconds / dt_ - 1e-6));
    step(frames);
}

bool HeadlessRunner::stepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step(1);
    }
    return pred();
}

}  // namespace engine
