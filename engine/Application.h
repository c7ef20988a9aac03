// The application object the game derives from: launch, background and foreground callbacks, the GL
// context attributes, and the frame loop that run() drives on the backend the configuration names.
//
// The frame loop, once launched: poll input and window events; unless in the background, step the
// director (mainLoop), draw, call the after-frame hook, present. In the background (window minimised
// or unfocused) the director is stopped (Director::stopAnimation: no actions, updates or timers) and
// nothing is drawn, but events are still polled; coming back starts it again. The loop ends when the
// game calls Director::end(), the window is closed, or the frame limit is reached.
//
// A headless run has no window to wait on: in the background it goes on frame by frame with the
// director stopped, so the frame limit always ends it.
//
// Time: the `sdl` backend measures real time between frames (capped at 0.25 s, so a pause does not
// jump the game) and paces frames to the director's animation interval; `headless` hands every frame
// the same fixed dt, so a run is exactly frames x dt.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Backend.h"

namespace engine {

struct AppConfig {
    BackendKind backend = BackendKind::Sdl;
    Size frameSize{1136, 640};  // the window's first size, or the headless frame in pixels
    std::string title;               // the window's title; the game hands in its own
    bool vsync = true;
    uint64_t maxFrames = 0;          // stop after this many frames; 0: until the game ends
    float fixedDt = 1.0f / 60.0f;    // headless frame time
    bool gamepads = false;           // headless: read game controllers too (scripted pads); the window always does
    std::string iconFile;            // the window's icon (a picture file)
    std::string windowClass;         // the window's class: the desktop entry's id
    bool draw = true;                // false: frames are stepped, never drawn (a check of a replay)
    // After each frame is drawn, before it is shown: scripted input, screenshots. Gets the frame's
    // number (from 1).
    std::function<void(uint64_t frame)> afterFrame;
    // Once the frame is shown (start-up timing).
    std::function<void(uint64_t frame)> afterPresent;
    // Once the loop has ended and the window is gone: turns the run's status (0, or 1 when the launch
    // failed) into the result. In a browser run() never returns, so this is where the run ends.
    std::function<int(int status)> onEnd;
};

class Application : public BackendListener {
public:
    // The application being constructed or running (nullptr when there is none).
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Called before the window is made: set the attributes with setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // The game sets up its view and first scene here. false ends run() at once (status 1).
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Runs the game to its end. 0 on a normal end; 1 when the backend cannot open or the launch fails
    // (both passed through config.onEnd when set). In a browser it hands the frames to the page's
    // animation loop and never returns, and the callers' stack frames are gone: the application, and
    // whatever afterFrame and onEnd use, must live on the heap. onEnd is where the run ends.
    int run(const AppConfig& config);

    // While running: the backend, the frame just drawn, screenshots of it.
    Backend* getBackend() const { return backend_.get(); }
    RefPtr<Texture2D> captureFrame();
    bool saveScreenshot(const std::string& path);
    bool isInBackground() const { return background_; }
    uint64_t getFrameCount() const { return frames_; }

    // Going to and coming back from the background (the backend calls these; tests may too).
    void onEnterBackground() override;
    void onEnterForeground() override;

private:
    bool begin();   // opens the backend and launches the game; false when either fails
    bool step();    // one frame; false once the loop is over
    int finish();   // closes everything; the run's result

    AppConfig config_;
    int status_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
    std::unique_ptr<Backend> backend_;
    bool background_ = false;
    uint64_t frames_ = 0;
};

}  // namespace engine
