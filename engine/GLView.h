// The view onto the screen: frame size in pixels, the design resolution in points and the show-all
// fit between them (uniform scale, the whole design area visible, letterboxed when aspects differ).
#pragma once

#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy { ShowAll };

class GLView {
public:
    explicit GLView(std::string name = "") : name_(std::move(name)) {}

    const std::string& getName() const { return name_; }

    // The window's drawable size in pixels (set by the backend, again on every resize).
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    // Under show-all the whole design area is visible.
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }

    // Pixels per design point, and where the design area starts in the frame (letterbox bars).
    float getScale() const { return scale_; }
    Rect getViewportInPixels() const;

    // A pixel of the frame (origin top left) to design points (origin bottom left), and back.
    Vec2 pixelToDesign(const Vec2& pixel) const;
    Vec2 designToPixel(const Vec2& point) const;

    // Fullscreen as the window shows it (with no window: as the player last chose it). setFullscreen
    // hands the change to the backend showing the view, which applies it at once and keeps it in the
    // settings folder for the next start; with no backend it is only noted here.
    bool isFullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    // For backends: how a change is carried out (returns the state afterwards; empty: nothing to do
    // it), and the state the window is in (after opening, or switched by F11 by itself).
    void setFullscreenSwitch(std::function<bool(bool)> apply) { fullscreenSwitch_ = std::move(apply); }
    void noteFullscreen(bool on) { fullscreen_ = on; }

private:
    void recompute();

    std::string name_;
    Size frameSize_{1136, 640};
    Size designSize_{1136, 640};
    float scale_ = 1.0f;
    Vec2 offset_;
    bool fullscreen_ = false;
    std::function<bool(bool)> fullscreenSwitch_;
};

}  // namespace engine
