// The bot's frame loop over a real play scene, and what it reads back at the end.
#include "tools/level-check/LevelRun.h"

#include "app/AutoPlayer.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/PlayStatus.h"
#include "engine/Director.h"
#include "engine/TimeSource.h"
#include "play/PlayNormal.h"
#include "play/PlayRules.h"
#include "store/PlayMode.h"

namespace nubo {

namespace {

// A player who sees no pair among the face-up tiles recalls one that went face down: slower.
constexpr double kRecallFactor = 2.0;
// After the clock is out the scene is given this long to show its end before the run stops.
constexpr double kGrace = 2.0;

}  // namespace

LevelResult LevelRun::play() {
    auto& director = engine::Director::getInstance();
    engine::TimeSource::setFixed(now_);
    engine::RefPtr<PlayNormal> scene = PlayNormal::scene(kNormalMode, level_);
    if (director.getRunningScene()) {
        director.replaceScene(scene);
    } else {
        director.runWithScene(scene);
    }
    LevelResult result;
    result.level = level_;
    result.now = now_;
    result.pace = pace_;
    result.timeLimit = scene->getTimeLimit();

    int reshufflesAtStart = -1;
    double clock = 0.0;  // seconds the level clock has run
    bool started = false;
    const double limit = PlayNormal::kStartSequence + result.timeLimit + kGrace;
    for (double t = 0.0; t < limit; t += dt_) {
        director.mainLoop(dt_);
        const int status = scene->getStatusPlay();
        MapNubo* board = scene->getBoard();
        if (!board) break;
        if (reshufflesAtStart < 0) {
            reshufflesAtStart = board->getReshuffleCount();
            result.tiles = board->countCardOnMap();
        }
        if (status == kWon || status == kFailed) break;
        if (status == kWaiting && scene->getCurrentPopup()) break;  // the buy-time offer
        if (status != kPlaying) continue;
        if (!started) {
            started = true;
            lastPair_ = 0.0;
        }
        clock = result.timeLimit - scene->getTimeLeft();
        think(*scene, clock);
    }
    MapNubo* board = scene->getBoard();
    result.won = scene->getStatusPlay() == kWon;
    result.timeUsed = result.won ? result.timeLimit - scene->getTimeLeft() : result.timeLimit;
    result.stars = result.won ? PlayRules::starsFor(scene->getHud().starMarkers()) : 0;
    result.reshuffles = board && reshufflesAtStart >= 0 ? board->getReshuffleCount() - reshufflesAtStart : 0;
    result.recalled = recalled_;
    return result;
}

void LevelRun::think(PlayNormal& scene, double clock) {
    MapNubo* board = scene.getBoard();
    if (clock < lastPair_ + pace_ || !board->isTouchEnabled()) return;
    auto pair = AutoPlayer::findPair(*board);
    if (!pair) {
        if (clock < lastPair_ + pace_ * kRecallFactor) return;
        pair = AutoPlayer::findPair(*board, true);
        if (!pair) return;
        ++recalled_;
    }
    AutoPlayer::tap(pair->first);
    AutoPlayer::tap(pair->second);
    lastPair_ = clock;
}

}  // namespace nubo
