// The bot's frame loop over a real play scene, and what it reads back at the end.
#include "tools/level-check/LevelRun.h"

#include <optional>
#include <utility>

#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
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

// The first joinable pair in list order of idle tiles; face-down tiles only when allowed.
std::optional<std::pair<Card*, Card*>> joinablePair(const MapNubo& board, bool faceDownToo) {
    NuboMap model = board.getModel();  // the finder records paths: ask a copy
    const auto& tiles = board.getTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        Card* a = tiles[i].get();
        if (!a->isIdle() || (!faceDownToo && a->isFaceDown())) continue;
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            Card* b = tiles[j].get();
            if (!b->isIdle() || b->getKind() != a->getKind() || (!faceDownToo && b->isFaceDown())) continue;
            if (model.testGeneral(a->getCell(), b->getCell())) return std::make_pair(a, b);
        }
    }
    return std::nullopt;
}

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
    auto pair = joinablePair(*board, false);
    if (!pair) {
        if (clock < lastPair_ + pace_ * kRecallFactor) return;
        pair = joinablePair(*board, true);
        if (!pair) return;
        ++recalled_;
    }
    tap(pair->first);
    tap(pair->second);
    lastPair_ = clock;
}

void LevelRun::tap(const Card* tile) {
    const engine::Size s = tile->getContentSize();
    engine::Director::getInstance().getEventDispatcher().tap(tile->convertToWorldSpace({s.width / 2, s.height / 2}));
}

}  // namespace nubo
