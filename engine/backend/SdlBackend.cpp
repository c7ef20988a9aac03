// The window backend over SDL2 video.
#include "engine/backend/SdlBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyCode.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/backend/SdlFrame.h"
#include "engine/backend/SdlImage.h"

namespace engine {

namespace {

KeyCode keyCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_p: return KeyCode::P;
        case SDLK_m: return KeyCode::M;
        default: return KeyCode::Unknown;
    }
}

#ifdef __EMSCRIPTEN__
// A canvas at least this many pixels high shows the "hd" pictures, made for 640; a smaller one is
// nearer the half-size "sd" ones, which the content scale factor then asks for.
constexpr float kHdFromHeight = 480.0f;
#endif
constexpr int kSmallestWindow = 160;    // a kept window size below this (or above the next) is ignored
constexpr int kLargestWindow = 16384;

// Whether a kept window place still has its middle on one of the displays (one may have gone).
bool placeOnADisplay(const SDL_Rect& place) {
    const SDL_Point middle{place.x + place.w / 2, place.y + place.h / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) return true;
    }
    return false;
}

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_F11 || (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT));
}

}  // namespace

SdlBackend::~SdlBackend() { close(); }

SdlBackend::WindowSettings SdlBackend::readSettings() {
    WindowSettings settings;
    std::string text = FileUtils::getInstance().getStringFromFile(FileUtils::getInstance().getSettingsPath() + kSettingsFile);
    settings.fullscreen = text.find("fullscreen=1") != std::string::npos;
    const size_t at = text.find("window=");
    SDL_Rect r{0, 0, 0, 0};
    if (at != std::string::npos && std::sscanf(text.c_str() + at, "window=%d %d %d %d", &r.x, &r.y, &r.w, &r.h) == 4 &&
        r.w >= kSmallestWindow && r.h >= kSmallestWindow && r.w <= kLargestWindow && r.h <= kLargestWindow) {
        settings.hasPlace = true;
        settings.place = r;
    }
    return settings;
}

void SdlBackend::writeSettings(const WindowSettings& settings) {
    std::string text = settings.fullscreen ? "fullscreen=1\n" : "fullscreen=0\n";
    if (settings.hasPlace) {
        const SDL_Rect& r = settings.place;
        text += "window=" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                std::to_string(r.h) + "\n";
    }
    FileUtils::writeFileAtomically(FileUtils::getInstance().getSettingsPath() + kSettingsFile, text);
}

SDL_Rect SdlBackend::windowedPlace() const {
    if (fullscreen_) return windowed_;
    SDL_Rect r{0, 0, 0, 0};
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    return r;
}

void SdlBackend::saveSettings() {
    if (!window_) return;
    WindowSettings settings;
    settings.fullscreen = fullscreen_;
    settings.place = windowedPlace();
    settings.hasPlace = settings.place.w > 0 && settings.place.h > 0;
    writeSettings(settings);
}

void SdlBackend::close() {
    MessageBox::setWindowPresenter(nullptr);
    if (window_) Director::getInstance().getOpenGLView()->setFullscreenSwitch(nullptr);
    gamepads_.close();
    saveSettings();  // where the player left the window is where it opens next time
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With nothing else of SDL in use, let it go entirely: that also closes what video opened on
        // the side (its session-bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    videoStarted_ = false;
}

bool SdlBackend::open(const BackendOptions& options) {
    close();
    // Read by SDL when the window is made: the class the desktop matches to the game's menu entry.
    // (SDL's X11 driver reads it from the environment; a class the user set there wins.)
    if (!options.windowClass.empty()) ::setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
    if (!options.title.empty()) SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("sdl: cannot start video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    const GLContextAttrs& attrs = options.contextAttrs;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = std::max(1, static_cast<int>(std::lround(options.frameSize.width)));
    int h = std::max(1, static_cast<int>(std::lround(options.frameSize.height)));
    const WindowSettings saved = readSettings();
    windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
    if (saved.hasPlace) {
        windowed_.w = saved.place.w;
        windowed_.h = saved.place.h;
        if (placeOnADisplay(saved.place)) {
            windowed_.x = saved.place.x;
            windowed_.y = saved.place.y;
        }
    }
    fullscreen_ = false;
    window_ = SDL_CreateWindow(options.title.c_str(), windowed_.x, windowed_.y, windowed_.w, windowed_.h, flags);
    if (!window_) {
        log("sdl: cannot open a window: %s", SDL_GetError());
        close();
        return false;
    }
    // SDL tries the GPU renderers first; SDL_RENDER_DRIVER (an SDL hint) can name one.
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!sdlRenderer_) {
        log("sdl: no renderer for the window (%s); drawing in software", SDL_GetError());
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        log("sdl: cannot make a renderer: %s", SDL_GetError());
        close();
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    if (!options.iconFile.empty()) {
        if (SurfacePtr icon = sdlimage::decodeFile(options.iconFile)) {
            SDL_SetWindowIcon(window_, icon.get());
        } else {
            log("sdl: cannot read the window icon %s", options.iconFile.c_str());
        }
    }
    if (saved.fullscreen) applyFullscreen(true);
    followDrawableSize();
    // The options popup switches through the view, as F11 does here.
    Director::getInstance().getOpenGLView()->noteFullscreen(fullscreen_);
    Director::getInstance().getOpenGLView()->setFullscreenSwitch([this](bool on) {
        setFullscreen(on);
        return isFullscreen();
    });
    SDL_StartTextInput();
    // The controllers start with the window: started after the first frame instead, SDL's controller
    // subsystem coming up mid-run lost the mouse clicks that arrived around it.
    gamepads_.open();  // no controllers is no reason to stop: the game plays without them
    SDL_Window* window = window_;
    MessageBox::setWindowPresenter([window](const std::string& title, const std::string& text) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window);
    });
    return true;
}

Size SdlBackend::getFrameSize() const {
    int w = 0, h = 0;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool SdlBackend::isFullscreen() const { return window_ && fullscreen_; }

void SdlBackend::setFullscreen(bool on) {
    if (!window_) return;
    applyFullscreen(on);
    saveSettings();
}

void SdlBackend::applyFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        // Cover the display first: with no window manager to carry out the fullscreen request, SDL
        // would draw for the display's size while the window kept its own.
        coverDisplay();
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            log("sdl: fullscreen refused (%s); the window covers the display instead", SDL_GetError());
        }
    } else {
        if (SDL_SetWindowFullscreen(window_, 0) != 0) log("sdl: cannot leave fullscreen: %s", SDL_GetError());
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
    Director::getInstance().getOpenGLView()->noteFullscreen(on);
    followDrawableSize();
}

void SdlBackend::coverDisplay() {
    SDL_Rect display{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0 || display.w <= 0 ||
        display.h <= 0) {
        log("sdl: cannot read the display's bounds: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
}

// The picture and the mouse mapping use the drawable size SDL reports now, not the one at opening.
void SdlBackend::followDrawableSize() {
    Size frame = getFrameSize();
    GLView* view = Director::getInstance().getOpenGLView();
    if (frame.width > 0 && frame.height > 0 && !(view->getFrameSize() == frame)) view->setFrameSize(frame);
#ifdef __EMSCRIPTEN__
    // A page can be any size, so the canvas picks the pictures' size; a desktop window keeps "hd".
    if (frame.height > 0) Director::getInstance().setContentScaleFactor(frame.height >= kHdFromHeight ? 1.0f : 0.5f);
#endif
}

Vec2 SdlBackend::toDesign(int windowX, int windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size frame = getFrameSize();
    // Mouse positions are in window points; the drawable may have more pixels (HiDPI).
    Vec2 pixel{windowX * frame.width / std::max(1, ww), windowY * frame.height / std::max(1, wh)};
    return Director::getInstance().getOpenGLView()->pixelToDesign(pixel);
}

void SdlBackend::handleKey(const SDL_KeyboardEvent& key, bool down) {
    if (isFullscreenToggle(key)) {
        if (down && !key.repeat) setFullscreen(!isFullscreen());
        return;
    }
    KeyCode code = keyCodeOf(key.keysym.sym);
    if (code == KeyCode::Unknown) return;
    auto& dispatcher = Director::getInstance().getEventDispatcher();
    if (down) {
        dispatcher.keyPressed(code);
    } else {
        dispatcher.keyReleased(code);
    }
}

void SdlBackend::enterBackground(BackendListener* listener) {
    if (background_) return;
    background_ = true;
    if (mouseDown_) {
        mouseDown_ = false;
        Director::getInstance().getEventDispatcher().touchCancelled(0);
    }
    if (listener) listener->onEnterBackground();
}

void SdlBackend::leaveBackground(BackendListener* listener) {
    if (!background_ || minimised_) return;
    background_ = false;
    if (listener) listener->onEnterForeground();
}

void SdlBackend::handleWindow(const SDL_WindowEvent& window, BackendListener* listener) {
    switch (window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            enterBackground(listener);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(listener); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            minimised_ = false;
            leaveBackground(listener);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: followDrawableSize(); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (fullscreen_) coverDisplay();  // moved to another display: cover that one
            followDrawableSize();
            break;
        default: break;
    }
}

void SdlBackend::handleEvent(const SDL_Event& e, BackendListener* listener, bool& open) {
    auto& dispatcher = Director::getInstance().getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT: handleWindow(e.window, listener); break;
        case SDL_KEYDOWN: handleKey(e.key, true); break;
        case SDL_KEYUP: handleKey(e.key, false); break;
        case SDL_TEXTINPUT: dispatcher.textInput(e.text.text); break;
        case SDL_FINGERDOWN: fingerDown(); break;
        case SDL_FINGERUP: fingerUp(); break;
        case SDL_MOUSEBUTTONDOWN:
            if (ignoredTouch(e.button.which)) break;
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                dispatcher.touchBegan(0, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && !ignoredTouch(e.motion.which)) dispatcher.touchMoved(0, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ignoredTouch(e.button.which)) break;
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher.touchEnded(0, toDesign(e.button.x, e.button.y));
            }
            break;
        default: break;
    }
}

bool SdlBackend::pollEvents(BackendListener* listener) {
    if (!window_) return false;
    // The controllers' events first (Gamepads pumps SDL's queue and takes only those), then the rest
    // in order; what arrives meanwhile waits for the next frame.
    gamepads_.poll();
    bool open = true;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_CONTROLLERAXISMOTION - 1) > 0 ||
           SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERSENSORUPDATE + 1, SDL_LASTEVENT) > 0) {
        handleEvent(e, listener, open);
    }
    return open;
}

// SDL turns the first finger into the mouse. A second finger makes it a gesture (a pinch, a two-finger
// scroll), which is no tap: the touch in progress is cancelled and the fingers are ignored until all
// are lifted.
void SdlBackend::fingerDown() {
    ++fingers_;
    if (fingers_ < 2) return;
    gesture_ = true;
    if (mouseDown_) {
        mouseDown_ = false;
        Director::getInstance().getEventDispatcher().touchCancelled(0);
    }
}

void SdlBackend::fingerUp() {
    if (fingers_ > 0) --fingers_;
    if (fingers_ == 0) gesture_ = false;
}

bool SdlBackend::ignoredTouch(Uint32 mouseId) const { return mouseId == SDL_TOUCH_MOUSEID && (gesture_ || fingers_ > 1); }

void SdlBackend::waitForEvents(int milliseconds) {
#ifdef __EMSCRIPTEN__
    // The page's animation frames already stop while the tab is hidden; waiting here would block them.
    (void)milliseconds;
#else
    SDL_WaitEventTimeout(nullptr, milliseconds);
#endif
}

void SdlBackend::drawFrame() {
    if (!renderer_) return;
    Size frame = getFrameSize();
    sdlframe::drawDirector(*renderer_, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

void SdlBackend::present() {
    if (sdlRenderer_) SDL_RenderPresent(sdlRenderer_);
}

RefPtr<Texture2D> SdlBackend::captureFrame() {
    if (!sdlRenderer_) return nullptr;
    return sdlframe::capture(sdlRenderer_);
}

Renderer& SdlBackend::getRenderer() {
    if (!renderer_) {
        static SdlRenderer nowhere(nullptr);
        return nowhere;
    }
    return *renderer_;
}

}  // namespace engine
