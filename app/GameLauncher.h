// Runs the game from the command line's options: where data and resources live, the language, the
// gateway, a fixed clock, the backend, the first scene (the loading scene, a level or an endless run),
// and for headless runs the frame limit, scripted input, screenshots and the bot. The bot plays in a
// temporary data folder unless one is given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/LaunchOptions.h"
#include "app/ScriptPlayer.h"

namespace nubo {

class AutoPlayer;
class GameApp;

class GameLauncher {
public:
    explicit GameLauncher(LaunchOptions options);
    ~GameLauncher();

    // The process exit status: 0 after a normal end, 1 when the game could not start (a bad script
    // included) or the bot did not reach its goal.
    int run();

    // $NUBO_RESOURCES_DIR, else the first "resources" folder holding "iphone-hd" found going up from
    // the program's folder, else "resources" in the current folder.
    static std::string findResourceRoot();

private:
    bool prepare();
    void afterFrame(uint64_t frame);
    // Saves the frame just drawn as DIR/NAME.png and prints where it went.
    void saveShot(const std::string& name);

    LaunchOptions options_;
    std::optional<ScriptPlayer> script_;
    std::unique_ptr<AutoPlayer> bot_;
    std::unique_ptr<GameApp> app_;
    std::string demoDir_;  // the bot's temporary data folder, removed at the end
};

}  // namespace nubo
