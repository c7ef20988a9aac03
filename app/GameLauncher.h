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
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "play/Replay.h"

namespace nubo {

class AutoPlayer;
class GameApp;

class DataFolderLock;

class GameLauncher {
public:
    explicit GameLauncher(LaunchOptions options);
    ~GameLauncher();

    // The process exit status: 0 after a normal end, 2 for a bad script or gateway address or a data
    // folder another game is playing from (DataFolderLock), 1 when
    // the game could not start otherwise or the bot did not reach its goal.
    int run();
    // Whether the game has texts for a language code; any other falls back to English.
    static bool knownLanguage(const std::string& code);

    // The data folder the options or the environment name: --data-dir, else $NUBO_DATA_DIR; empty
    // when neither does.
    static std::string namedDataFolder(const LaunchOptions& options);
    // namedDataFolder, else $XDG_DATA_HOME/nubo-connect, else ~/.local/share/nubo-connect.
    static std::string dataFolder(const LaunchOptions& options);

private:
    int prepare();  // 0, or the exit status
    // The first scene of a --replay run, which reports the playback's end.
    engine::RefPtr<engine::Scene> replayScene();
    void afterFrame(uint64_t frame);
    // With --exit-after-frames: prints when the frame was shown, for bench/startup.sh.
    static void tellPresented(uint64_t frame);
    // What the game loop's end status becomes: the bot's outcome is printed and decides it.
    int report(int status);
    // Saves the frame just drawn as DIR/NAME.png and prints where it went.
    void saveShot(const std::string& name);

    // Held from prepare() to the end: the first member, so that it is let go last.
    std::unique_ptr<DataFolderLock> folderLock_;
    LaunchOptions options_;
    std::optional<ScriptPlayer> script_;
    std::unique_ptr<AutoPlayer> bot_;
    std::unique_ptr<GameApp> app_;
    std::string demoDir_;  // the bot's (or a replay's) temporary data folder, removed at the end
    std::optional<Replay> replay_;
    int replayStatus_ = -1;  // 0 verified, 1 went otherwise; -1 not ended
};

}  // namespace nubo
