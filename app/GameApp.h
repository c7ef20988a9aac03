// The application: sets up the display (640 points high, width from the screen's aspect), the
// resource search paths and the database, registers the scenes that the menus change to, applies the
// stored sound setting, and runs the loading scene (or a scene the launcher asks for).
#pragma once

#include <functional>
#include <optional>

#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "shell/ui/KeyboardNavigator.h"

namespace nubo {

class GameApp : public engine::Application {
public:
    using FirstScene = std::function<engine::RefPtr<engine::Scene>()>;

    GameApp() = default;
    // Starts in the scene `first` gives instead of the loading scene; the atlases and sounds are
    // loaded at once then.
    explicit GameApp(FirstScene first) : firstScene_(std::move(first)) {}
    ~GameApp() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    void loadResources();
    // Tells the player, once, about saved data that was found damaged or unreadable at start (the
    // platform message box; always logged too).
    static void showSavedDataNotices();
    // The factories behind GlobalManager's scene changes, and the quit popup's builder.
    static void registerScenes();
    // The design resolution for a frame of that many pixels: 640 high, the width keeping the aspect.
    static engine::Size designSizeFor(const engine::Size& frame);
    // A design size of its own instead (a replay is played on the screen it was recorded on).
    void setDesignSize(const engine::Size& design) { designSize_ = design; }
    // Whether the start sends the replays left waiting by an earlier run (not for a playback).
    void setSendsWaitingReplays(bool sends) { sendsWaitingReplays_ = sends; }

private:
    FirstScene firstScene_;  // the launcher's choice; empty: the loading scene
    KeyboardNavigator keys_;  // keyboard play on every screen
    std::optional<engine::Size> designSize_;
    bool sendsWaitingReplays_ = true;
};

}  // namespace nubo
