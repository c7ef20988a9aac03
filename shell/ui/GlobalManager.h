// Scene changes the menus use (each through a 0.1 s fade), and a few number/text conversions.
//
// The scenes are made by factories that the application registers at launch (GameApp), so that the
// scenes' own libraries do not depend on each other; an entry with no factory logs and stays put.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace nubo {

class GlobalManager : public engine::Ref {
public:
    enum class SceneKind { WorldMap, Home, GameMode, Play, Endless, BestRun, Daily };
    // For Play the argument is the level (normal mode), for Endless the map of the run, for BestRun
    // the mode whose best kept run is played back (nullptr when none is kept); the others ignore it.
    using SceneFactory = std::function<engine::RefPtr<engine::Scene>(int level)>;

    static GlobalManager* getInstance();

    // The play mode of the level or run started last ("LAST_PLAY_MODE" in the engine's key-value store;
    // endless until anything was played), which the high score board opens on.
    static constexpr const char* kLastPlayModeKey = "LAST_PLAY_MODE";
    static void setLastPlayMode(int mode);
    static int getLastPlayMode();

    static int getTimeStamp();
    static std::string getIntToStr(int n);
    static int getStrToInt(const std::string& text);

    void enterWorldMapScene();
    void enterHomeScene();
    void enterGameScene(int level);
    void enterGameModeScene();
    // Today's daily challenge, with a fade.
    void enterDailyScene();
    // The world map's map choice: the normal-mode play scene at once, without a fade.
    void startGameScene(int level);
    // The mode select's endless run: pushed over the running scene, without a fade.
    void pushEndlessScene();
    // Plays back the best kept run of a mode (the high score board's "watch best run"), with a fade;
    // the toast kNoRunKept when there is none.
    static constexpr const char* kNoRunKept = "No run kept yet";
    void watchBestRun(int mode);
    // Shares "I got %d scores" with the normal-mode run score.
    void shareFb();

    void registerScene(SceneKind kind, SceneFactory factory);
    // A new scene of that kind from its factory; nullptr (logged) when none is registered.
    engine::RefPtr<engine::Scene> createScene(SceneKind kind, int level);
    // The online high score board the scene base opens (made in shell/, above the scene base);
    // closeCallback runs on its close button.
    using BoardFactory = std::function<engine::RefPtr<engine::Node>(engine::MenuItem::Callback closeCallback)>;
    void registerHighScoreBoard(BoardFactory factory) { boardFactory_ = std::move(factory); }
    // A new board from the factory; nullptr (logged) when none is registered.
    engine::RefPtr<engine::Node> createHighScoreBoard(engine::MenuItem::Callback closeCallback);
    void clearScenes() {
        factories_.clear();
        boardFactory_ = nullptr;
    }

private:
    GlobalManager() = default;
    void enter(SceneKind kind, int level);

    std::map<SceneKind, SceneFactory> factories_;
    BoardFactory boardFactory_;
};

}  // namespace nubo
