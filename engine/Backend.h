// Where frames go and input comes from: the `sdl` backend (a real window) or the `headless` one (an
// offscreen surface drawn by the software renderer). Both draw through the same renderer code, so a
// scene looks the same on each. Picked by name or kind through one factory.
//
// A frame: pollEvents() (input reaches the director's event dispatcher in design points), the director's
// mainLoop, drawFrame() (the running scene and the notification node), then optionally captureFrame()
// or saveFrame() (what drawFrame drew), then present() (the window shows it). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class Renderer;

enum class BackendKind { Sdl, Headless };

// Bits per channel of the drawing surface the game asks for (applied where a GPU context is made).
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

struct BackendOptions {
    Size frameSize{1136, 640};  // the window's first size (window points) or the surface's size (pixels)
    std::string title;          // the window's title; the game hands in its own
    bool vsync = true;          // sdl: wait for the display's refresh when presenting
    GLContextAttrs contextAttrs;
    bool gamepads = false;      // headless: game controllers too (the window always reads them)
    std::string iconFile;       // sdl: the window's icon, a picture file (empty: none)
    std::string windowClass;    // sdl: the window's class (X11 WM_CLASS), the desktop entry's id
};

// What the window tells the application about itself.
class BackendListener {
public:
    virtual ~BackendListener() = default;
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
};

class Backend {
public:
    static std::unique_ptr<Backend> create(BackendKind kind);
    // "sdl" or "headless"; nullopt for anything else.
    static std::optional<BackendKind> kindFromName(const std::string& name);

    virtual ~Backend() = default;
    virtual BackendKind getKind() const = 0;

    // Opens the window or the surface and sizes the director's view to it. false (logged) on failure.
    virtual bool open(const BackendOptions& options) = 0;
    // Delivers pending input and window events. false once the player closed the window.
    virtual bool pollEvents(BackendListener* listener) = 0;
    // Sleeps until an event arrives or the time passes (while in the background); headless returns.
    virtual void waitForEvents(int milliseconds) = 0;
    // The frame's size in pixels (the drawable size, which changes with the window).
    virtual Size getFrameSize() const = 0;

    virtual void drawFrame() = 0;
    virtual void present() = 0;
    // The frame drawFrame drew, as a texture of the frame size (nullptr when nothing can be read).
    virtual RefPtr<Texture2D> captureFrame() = 0;
    bool saveFrame(const std::string& path);

    virtual Renderer& getRenderer() = 0;
};

}  // namespace engine
