// A bare board for trying the board on its own, until the play scene exists: one level's layout dealt
// with that level's size, kinds and shift type, turned face up and playable by mouse. The scene is the
// board's owner: it logs each removed pair and keeps the score. With autoplay a bot taps joinable pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/BoardOwner.h"
#include "board/MapNubo.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace nubo {

class BoardSandboxScene : public engine::Scene, public BoardOwner {
public:
    struct Options {
        int level = 1;
        bool headless = false;
        int64_t frames = -1;            // stop after this many frames (headless default: 600)
        double dt = 1.0 / 60.0;         // headless frame time
        std::optional<int64_t> now;     // fixes the dealing seed
        std::string screenshotDir;      // headless: a PNG every 120 frames and of the last frame
        bool autoplay = false;          // a bot taps joinable pairs
        std::string resourceDir;        // the launcher's (ResourceFolder::find)
        std::string dataDir;            // the launcher's (GameLauncher::dataFolder); empty: left as it is
    };

    // The board's size, kinds and shift type the level number gives in the game (LevelParameters).
    struct LevelShape {
        int columns;
        int rows;
        int kinds;
        int levelType;
    };
    static LevelShape shapeForLevel(int level);

    static engine::RefPtr<BoardSandboxScene> create(int level, bool autoplay = false);

    void onKillNubo(int combo) override;
    void enableUseItemInGame(bool enable) override;
    engine::Node* comboDisplayParent() override { return this; }

    MapNubo* getBoard() const { return board_.get(); }
    int getScore() const { return score_; }

    void onEnter() override;
    void update(float dt) override;

    // Runs the sandbox as the whole program (window, or headless for a number of frames). Returns the
    // exit status: 0, or 1 when the backend or the resources cannot be opened.
    static int run(const Options& options);

private:
    BoardSandboxScene(int level, bool autoplay);
    void build();
    void autoplayStep(float dt);

    int level_;
    bool autoplay_;
    engine::RefPtr<MapNubo> board_;
    int score_ = 0;
    int pairs_ = 0;
    bool clearedLogged_ = false;
    float botTimer_ = 0;
};

}  // namespace nubo
