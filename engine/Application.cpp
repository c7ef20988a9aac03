// The application object and the frame loop.
#include "engine/Application.h"

#include <algorithm>
#include <chrono>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/StartGate.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

Application*& currentApplication() {
    static Application* app = nullptr;
    return app;
}

GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

// Where the audio engine learns which output to use: the sound device for a window (opened after the
// first frame; the recorder when there is no device), a recorder that plays nothing for headless runs.
void configureAudio(bool headless) {
    if (headless) {
        AudioEngine::getInstance().useRecordingBackend();
    } else {
        AudioEngine::getInstance().startMixerBackend();
    }
}

constexpr double kLongestFrame = 0.25;  // seconds; a longer pause (a message box, a debugger) is cut to this

}  // namespace

Application* Application::getInstance() { return currentApplication(); }

Application::Application() { currentApplication() = this; }

Application::~Application() {
    if (currentApplication() == this) currentApplication() = nullptr;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return contextAttrs(); }

void Application::onEnterBackground() {
    if (background_) return;
    background_ = true;
    applicationDidEnterBackground();
    Director::getInstance().stopAnimation();
}

void Application::onEnterForeground() {
    if (!background_) return;
    background_ = false;
    Director::getInstance().startAnimation();
    applicationWillEnterForeground();
}

RefPtr<Texture2D> Application::captureFrame() { return backend_ ? backend_->captureFrame() : nullptr; }

bool Application::saveScreenshot(const std::string& path) { return backend_ && backend_->saveFrame(path); }

int Application::run(const AppConfig& config) {
    config_ = config;
    status_ = begin() ? 0 : 1;
    // The browser calls step() once per display frame and never comes back here: the loop's end runs
    // finish() and the configured end hook from inside the last step.
    return FrameLoop::run([this] { return status_ == 0 && step(); }, [this] { return finish(); },
                          config.backend != BackendKind::Headless);
}

bool Application::begin() {
    const bool headless = config_.backend == BackendKind::Headless;
    initGLContextAttrs();
    backend_ = Backend::create(config_.backend);
    BackendOptions options;
    options.frameSize = config_.frameSize;
    options.title = config_.title;
    options.vsync = config_.vsync;
    options.contextAttrs = getGLContextAttrs();
    options.gamepads = config_.gamepads;
    options.iconFile = config_.iconFile;
    options.windowClass = config_.windowClass;
    if (!backend_ || !backend_->open(options)) {
        log("application: cannot open the %s backend", headless ? "headless" : "sdl");
        backend_.reset();
        return false;
    }
    configureAudio(headless);
    frames_ = 0;
    background_ = false;
    lastFrame_ = std::chrono::steady_clock::now();
    if (!applicationDidFinishLaunching()) {
        log("application: launch failed");
        return false;
    }
    return true;
}

bool Application::step() {
    using Clock = std::chrono::steady_clock;
    auto& director = Director::getInstance();
    const bool headless = config_.backend == BackendKind::Headless;
    if (director.isEndRequested()) return false;
    if (!backend_->pollEvents(this)) return false;  // the window was closed
    if (background_ && !headless) {
        StartGate::getInstance().release();  // no frame to wait for while nothing is shown
        director.mainLoop(0.0f);  // main-thread work and scene changes only: the director is stopped
        backend_->waitForEvents(100);
        lastFrame_ = Clock::now();
        return true;
    }
    auto now = Clock::now();
    double dt = headless ? config_.fixedDt
                         : std::min(std::chrono::duration<double>(now - lastFrame_).count(), kLongestFrame);
    lastFrame_ = now;
    if (headless) TextureCache::getInstance().finishDecodes();
    director.mainLoop(static_cast<float>(dt));
    if (config_.draw) backend_->drawFrame();
    ++frames_;
    if (config_.afterFrame) config_.afterFrame(frames_);
    backend_->present();
    // The first frame is on screen: what was kept from slowing it (the modules' loading) may start.
    if (frames_ == 1) StartGate::getInstance().release();
    if (config_.afterPresent) config_.afterPresent(frames_);
    return !(config_.maxFrames && frames_ >= config_.maxFrames);
}

int Application::finish() {
    // Scenes leave and caches empty while the renderer that drew them still exists; the sound device
    // closes with the window.
    Director::getInstance().reset();
    StartGate::getInstance().release();  // a run that ended before its first frame
    AudioEngine::getInstance().useRecordingBackend();
    backend_.reset();
    return config_.onEnd ? config_.onEnd(status_) : status_;
}

}  // namespace engine
