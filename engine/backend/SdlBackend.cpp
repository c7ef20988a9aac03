// The window backend over SDL2 video.
#include "engine/backend/SdlBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyCode.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/backend/SdlFrame.h"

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

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_F11 || (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT));
}

}  // namespace

SdlBackend::~SdlBackend() { close(); }

bool SdlBackend::readFullscreenSetting() {
    std::string text = FileUtils::getInstance().getStringFromFile(FileUtils::getInstance().getWritablePath() + kSettingsFile);
    return text.find("fullscreen=1") != std::string::npos;
}

void SdlBackend::writeFullscreenSetting(bool on) {
    std::string path = FileUtils::getInstance().getWritablePath() + kSettingsFile;
    FileUtils::writeFileAtomically(path, on ? "fullscreen=1\n" : "fullscreen=0\n");
}

void SdlBackend::close() {
    MessageBox::setPresenter(nullptr);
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
    windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
    fullscreen_ = false;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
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
    if (readFullscreenSetting()) applyFullscreen(true);
    followDrawableSize();
    SDL_StartTextInput();
    SDL_Window* window = window_;
    MessageBox::setPresenter([window](const std::string& title, const std::string& text) {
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
    writeFullscreenSetting(on);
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

bool SdlBackend::pollEvents(BackendListener* listener) {
    if (!window_) return false;
    auto& dispatcher = Director::getInstance().getEventDispatcher();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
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
