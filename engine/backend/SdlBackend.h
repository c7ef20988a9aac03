// The window backend (engine-private): a real window through SDL2 video.
//
// Implements: a resizable window drawn letterboxed (show-all) at its drawable size in pixels (sharp on
// HiDPI screens), which the picture and the mouse mapping follow after every resize, fullscreen toggle
// or display change; fullscreen toggled by F11, Alt+Enter or GLView::setFullscreen (the options popup)
// and remembered in the settings folder
// ("window-settings.txt"): desktop fullscreen over a borderless window that already covers the
// display, so the window fills it even where no window manager carries out the request (a bare X
// server) or the request is refused; vsync when the display offers it; the left mouse button as touch 0
// (down / drag / up as began / moved / ended, in design points); keys as KeyCode (Escape is Back),
// typed text; the title, the icon and the window class (X11 WM_CLASS) the game hands in; the windowed
// size and place kept with the fullscreen choice and taken back at the next start when they still fit
// a display; focus loss or minimising as going to the background, focus or restore as coming back;
// closing the window ends the game; the platform message box (SDL_ShowSimpleMessageBox, which waits for
// the player: the frame loop pauses meanwhile and the next frame time is capped).
// game controllers (engine/Gamepads.h: hot-plug, the d-pad and left stick as arrows, A, B, Start, Y);
// a touch screen's first finger as the mouse, while a second finger makes a gesture, which cancels the
// touch and is ignored until every finger is up.
// Does not: multi-touch input, sound.
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/Backend.h"
#include "engine/Gamepads.h"
#include "engine/backend/SdlRenderer.h"

namespace engine {

class SdlBackend : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    BackendKind getKind() const override { return BackendKind::Sdl; }
    bool open(const BackendOptions& options) override;
    bool pollEvents(BackendListener* listener) override;
    void waitForEvents(int milliseconds) override;
    Size getFrameSize() const override;
    void drawFrame() override;
    void present() override;
    RefPtr<Texture2D> captureFrame() override;
    Renderer& getRenderer() override;

    bool isFullscreen() const;
    void setFullscreen(bool on);

    // Where the fullscreen choice and the windowed place are kept, in the settings folder:
    // "fullscreen=0|1" and "window=X Y W H" lines.
    static constexpr const char* kSettingsFile = "window-settings.txt";
    struct WindowSettings {
        bool fullscreen = false;
        bool hasPlace = false;
        SDL_Rect place{0, 0, 0, 0};  // the windowed rectangle, window points
    };
    static WindowSettings readSettings();
    static void writeSettings(const WindowSettings& settings);
    static bool readFullscreenSetting() { return readSettings().fullscreen; }

private:
    void close();
    void saveSettings();
    SDL_Rect windowedPlace() const;
    void applyFullscreen(bool on);
    void coverDisplay();
    void followDrawableSize();
    void handleKey(const SDL_KeyboardEvent& key, bool down);
    void handleWindow(const SDL_WindowEvent& window, BackendListener* listener);
    void handleEvent(const SDL_Event& e, BackendListener* listener, bool& open);
    void enterBackground(BackendListener* listener);
    void leaveBackground(BackendListener* listener);
    Vec2 toDesign(int windowX, int windowY) const;
    void fingerDown();
    void fingerUp();
    bool ignoredTouch(Uint32 mouseId) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    Gamepads gamepads_;
    bool videoStarted_ = false;
    bool mouseDown_ = false;
    int fingers_ = 0;       // fingers on a touch screen
    bool gesture_ = false;  // a second finger came: ignore the touch until every finger is up
    bool background_ = false;
    bool minimised_ = false;
    bool fullscreen_ = false;
    SDL_Rect windowed_{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};  // where to go back to
};

}  // namespace engine
