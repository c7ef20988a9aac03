// The desktop's frame loop: a plain loop that waits out the rest of each frame's interval.
#include "engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/Director.h"

namespace engine {

int FrameLoop::run(std::function<bool()> step, std::function<int()> finish, bool paced) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        auto start = Clock::now();
        if (!step()) break;
        if (!paced) continue;
        // Without vsync (or on a fast display) the next frame would come too soon: wait out the interval.
        auto due = start + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(Director::getInstance().getAnimationInterval()));
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    return finish();
}

}  // namespace engine
