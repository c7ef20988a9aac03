// The browser's frame loop: one step per animation frame through emscripten_set_main_loop.
#include "engine/FrameLoop.h"

#include <emscripten.h>

#include <memory>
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
    // On the heap: the simulated infinite loop unwinds this stack (exception handling restores the stack
    // pointer on the way out), so nothing on it survives. The page keeps the loop until it goes.
    auto loop = std::make_unique<Loop>(Loop{std::move(step), std::move(finish)});
    emscripten_set_main_loop_arg(&frame, loop.get(), 0, true);
    return 0;  // not reached: the pointer above is never freed, as the loop never ends before the page
}

}  // namespace engine
