// The offscreen backend: SDL's software renderer on a surface.
#include "engine/backend/HeadlessBackend.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/backend/SdlBackend.h"
#include "engine/backend/SdlFrame.h"

namespace engine {

HeadlessBackend::~HeadlessBackend() { close(); }

void HeadlessBackend::close() {
    if (renderer_) Director::getInstance().getOpenGLView()->setFullscreenSwitch(nullptr);
    gamepads_.close();
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    surface_.reset();
}

bool HeadlessBackend::open(const BackendOptions& options) {
    close();
    int w = static_cast<int>(std::lround(options.frameSize.width));
    int h = static_cast<int>(std::lround(options.frameSize.height));
    if (w <= 0 || h <= 0) {
        log("headless: bad frame size %dx%d", w, h);
        return false;
    }
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    if (!sdlRenderer_) {
        log("headless: cannot make the offscreen renderer: %s", SDL_GetError());
        close();
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    GLView* view = Director::getInstance().getOpenGLView();
    view->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    // No window to fill the screen with, but the choice is the player's all the same: kept in the
    // window's settings file, as the window keeps it, so a headless run tells what a window would do.
    view->noteFullscreen(SdlBackend::readSettings().fullscreen);
    view->setFullscreenSwitch([](bool on) {
        SdlBackend::WindowSettings settings = SdlBackend::readSettings();
        settings.fullscreen = on;
        SdlBackend::writeSettings(settings);
        return on;
    });
    if (options.gamepads && !gamepads_.open()) {
        close();
        return false;
    }
    return true;
}

bool HeadlessBackend::pollEvents(BackendListener*) {
    gamepads_.poll();
    return true;
}

Size HeadlessBackend::getFrameSize() const {
    if (!surface_) return {};
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

void HeadlessBackend::drawFrame() {
    if (!renderer_) return;
    sdlframe::drawDirector(*renderer_, surface_->w, surface_->h);
    SDL_RenderFlush(sdlRenderer_);
}

RefPtr<Texture2D> HeadlessBackend::captureFrame() {
    if (!sdlRenderer_) return nullptr;
    return sdlframe::capture(sdlRenderer_);
}

Renderer& HeadlessBackend::getRenderer() {
    // Drawing before open() would be a programming error; give a renderer that draws nowhere instead.
    if (!renderer_) {
        static SdlRenderer nowhere(nullptr);
        return nowhere;
    }
    return *renderer_;
}

}  // namespace engine
