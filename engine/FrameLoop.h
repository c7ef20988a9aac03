// Who calls the frames: a plain loop on the desktop, the page's animation frames in a browser
// (emscripten_set_main_loop). One implementation is built per platform.
#pragma once

#include <functional>

namespace engine {

class FrameLoop {
public:
    // Calls step() until it returns false, then returns finish(). paced: keep at most one frame per
    // director animation interval (a window without vsync would otherwise race); the browser's frames
    // are always paced by the display. In a browser this never returns: the page calls step() once per
    // display frame and finish() after the last. The callers' stack frames are gone by then: whatever
    // step and finish use must live on the heap (or be a singleton).
    static int run(std::function<bool()> step, std::function<int()> finish, bool paced);
};

}  // namespace engine
