// The application object and the frame loop.
#include "engine/Application.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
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

// Where the audio engine learns which output to use: the sound device for a window (or the recorder
// when there is no device), a recorder that plays nothing for headless runs.
void configureAudio(bool headless) {
    if (headless) {
        AudioEngine::getInstance().useRecordingBackend();
    } else {
        AudioEngine::getInstance().useMixerBackend();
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
    using Clock = std::chrono::steady_clock;
    auto& director = Director::getInstance();
    const bool headless = config.backend == BackendKind::Headless;

    initGLContextAttrs();
    backend_ = Backend::create(config.backend);
    BackendOptions options;
    options.frameSize = config.frameSize;
    options.title = config.title;
    options.vsync = config.vsync;
    options.contextAttrs = getGLContextAttrs();
    options.gamepads = config.gamepads;
    options.iconFile = config.iconFile;
    options.windowClass = config.windowClass;
    if (!backend_ || !backend_->open(options)) {
        log("application: cannot open the %s backend", headless ? "headless" : "sdl");
        backend_.reset();
        return 1;
    }
    configureAudio(headless);
    frames_ = 0;
    background_ = false;
    int status = 0;
    if (!applicationDidFinishLaunching()) {
        log("application: launch failed");
        status = 1;
    }

    auto last = Clock::now();
    while (status == 0 && !director.isEndRequested()) {
        if (!backend_->pollEvents(this)) break;  // the window was closed
        if (background_ && !headless) {
            director.mainLoop(0.0f);  // main-thread work and scene changes only: the director is stopped
            backend_->waitForEvents(100);
            last = Clock::now();
            continue;
        }
        auto now = Clock::now();
        double dt = headless ? config.fixedDt : std::min(std::chrono::duration<double>(now - last).count(), kLongestFrame);
        last = now;
        if (headless) TextureCache::getInstance().finishDecodes();
        director.mainLoop(static_cast<float>(dt));
        if (config.draw) backend_->drawFrame();
        ++frames_;
        if (config.afterFrame) config.afterFrame(frames_);
        backend_->present();
        if (config.maxFrames && frames_ >= config.maxFrames) break;
        if (!headless) {
            // Without vsync (or on a fast display) the frame would come too soon: wait out the interval.
            auto due = now + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(director.getAnimationInterval()));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
    }
    // Scenes leave and caches empty while the renderer that drew them still exists; the sound device
    // closes with the window.
    director.reset();
    AudioEngine::getInstance().useRecordingBackend();
    backend_.reset();
    return status;
}

}  // namespace engine
