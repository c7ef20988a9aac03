// The bot of the headless demo: it goes loading -> home -> world map -> level 1 as a player would, by
// tapping the buttons, plays the level by tapping joinable pairs (the board's own model tells which),
// and stops on the win screen. It asks for a screenshot of each screen on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace nubo {

class Card;
class HomeScene;
class LoadingScene;
class MapNubo;
class PlayNormal;
class WordMapScene;

class AutoPlayer {
public:
    using ShotHandler = std::function<void(const std::string& name)>;

    void setShotHandler(ShotHandler handler) { shot_ = std::move(handler); }
    // Looks at the running scene after each drawn frame and acts.
    void onFrame(uint64_t frame);

    bool reachedGoal() const { return goal_; }
    // Where the bot is: "loading", "home", "world map", "level", "won", "lost", "stuck".
    const std::string& getStage() const { return stage_; }
    int getLevel() const { return level_; }
    // Whether the level played was an endless run, which has no win: its clock running out ends it.
    bool playedEndless() const { return endless_; }
    int getScore() const { return score_; }

    // The first two idle tiles of one kind (in the board's list order) that its model joins, face up
    // only unless `faceDownToo`; nullopt when none is.
    static std::optional<std::pair<Card*, Card*>> findPair(const MapNubo& board, bool faceDownToo = false);
    // Taps the middle of a node, as a player's finger would.
    static void tap(const engine::Node* node);

private:
    void onLoading();
    void onHome(HomeScene& home);
    void onWorldMap(WordMapScene& map);
    void onLevel(PlayNormal& play);
    // Whether the stage has run for `seconds` of game time (moving to it restarts the clock).
    bool after(double seconds) const;
    void moveTo(const std::string& stage);
    void shot(const std::string& name);
    void finish(bool goal, const std::string& stage);
    void declineOffer();

    ShotHandler shot_;
    std::string stage_ = "loading";
    engine::WeakRef<engine::Scene> lastScene_;  // weak: a scene made where a freed one stood still counts as new
    double stageStart_ = 0.0;
    double nextMove_ = 0.0;
    double endSeen_ = -1.0;  // when the end screen was first seen
    double offerSeen_ = -1.0;  // when a popup first held the level (the buy-time offer)
    int shots_ = 0;
    int level_ = 1;
    int score_ = 0;
    bool endless_ = false;
    bool shotTaken_ = false;
    bool tapped_ = false;
    bool goal_ = false;
    bool finished_ = false;
};

}  // namespace nubo
