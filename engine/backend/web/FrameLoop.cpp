// The browser's frame loop: one step per animation frame through emscripten_set_main_loop.
#include "engine/FrameLoop.h"

#include <emscripten.h>

#include <utility>

namespace engine {

namespace {

struct Loop {
    std::function<bool()> step;
    std::function<int()> finish;
};

void frame(void* arg) {
    auto& loop = *static_cast<Loop*>(arg);
    if (loop.step()) return;
    emscripten_cancel_main_loop();
    loop.finish();
}

}  // namespace

int FrameLoop::run(std::function<bool()> step, std::function<int()> finish, bool) {
    // Lives on this stack, which the simulated infinite loop keeps as it is until the page goes.
    Loop loop{std::move(step), std::move(finish)};
    emscripten_set_main_loop_arg(&frame, &loop, 0, true);
    return 0;  // not reached
}

}  // namespace engine
