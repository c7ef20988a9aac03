// The headless backend (engine-private): no window, no video subsystem, no sound device. Frames are
// drawn by SDL's software renderer into an offscreen surface of a fixed size, ready to be read or saved.
//
// Implements: drawing, capture, PNG screenshots; game controllers when the options ask (SDL's joystick
// subsystem alone, for scripted pads); the fullscreen choice (GLView::setFullscreen), kept in the
// window's settings file as the window backend keeps it, with nothing to show it. Does not: other input (tests and scripts call the event
// dispatcher themselves), resizing, presenting (nothing to show).
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/Backend.h"
#include "engine/Gamepads.h"
#include "engine/backend/SdlImage.h"
#include "engine/backend/SdlRenderer.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() = default;
    ~HeadlessBackend() override;

    BackendKind getKind() const override { return BackendKind::Headless; }
    bool open(const BackendOptions& options) override;
    bool pollEvents(BackendListener*) override;
    void waitForEvents(int) override {}
    Size getFrameSize() const override;
    void drawFrame() override;
    void present() override {}
    RefPtr<Texture2D> captureFrame() override;
    Renderer& getRenderer() override;

private:
    void close();

    SurfacePtr surface_;
    SDL_Renderer* sdlRenderer_ = nullptr;  // owned; destroyed after renderer_
    std::unique_ptr<SdlRenderer> renderer_;
    Gamepads gamepads_;
};

}  // namespace engine
