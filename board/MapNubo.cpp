// The board node: setup and dealing, the play loop of touches and removals, shifts by level type,
// endless feeding, the move search, reshuffle, bomb and the level-start turn.
#include "board/MapNubo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/Card.h"
#include "board/DrawPath.h"
#include "board/LevelLayout.h"
#include "board/LevelShift.h"
#include "board/PlayStatus.h"
#include "store/PlayMode.h"
#include "store/PlayerOptions.h"
#include "board/TileDealer.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/Sprite.h"
#include "engine/TimeSource.h"
#include "engine/UIFocusFrame.h"

namespace nubo {

namespace {

// Keeps the board in two forms that must agree: map_, the grid that path tests read, and tiles_,
// the cards on screen. A touch or the keyboard cursor ends in pickNubo, which selects a tile or
// joins two; a join goes to the pair form of killNubo, which raises the combo, removes both,
// shifts the rest or restarts the feed wait, and schedules a reshuffle when no move is left. While
// the status is kPlaying, update drives feeding, the return of input after a shift and the combo
// countdown.
constexpr int kPathZ = 100;
constexpr int kPopupZ = 100;
constexpr int kParticleZ = 128;
constexpr int kComboRingZ = 2;
// Names the delayed reshuffle, so that clearTiles can cancel it by the same key.
constexpr const char* kReshuffleKey = "reloadNuboForce";

// Indexed by the combo count after it was raised.
constexpr engine::Color3B kComboColors[] = {
    {255, 255, 255}, {255, 255, 255}, {255, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 255, 0},
};

// The clamp limits the index to 0..kMaxCombo, so the table needs a colour for every count up to
// kMaxCombo.
const engine::Color3B& comboColor(int combo) {
    return kComboColors[std::clamp(combo, 0, MapNubo::kMaxCombo)];
}

std::string formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

engine::RefPtr<MapNubo> MapNubo::create() { return engine::RefPtr<MapNubo>(new MapNubo()); }

MapNubo::MapNubo() = default;

MapNubo::~MapNubo() = default;

void MapNubo::setGame(BoardOwner* game) { game_ = game; }

void MapNubo::setLevelType(int type) { levelType_ = type; }

void MapNubo::setKindCount(int kinds) { kindCount_ = kinds; }

int MapNubo::getKindCount() const { return kindCount_; }

void MapNubo::setPlayStatus(int status) { playStatus_ = status; }

int MapNubo::getPlayStatus() const { return playStatus_; }

int MapNubo::countCardOnMap() const { return static_cast<int>(tiles_.size()); }

engine::Size MapNubo::getMapSize() const { return boardSize_; }

bool MapNubo::isEnded() const { return ended_; }

void MapNubo::endGame() { ended_ = true; }

const NuboMap& MapNubo::getModel() const { return map_; }

const std::vector<engine::RefPtr<Card>>& MapNubo::getTiles() const { return tiles_; }

int MapNubo::getCombo() const { return combo_; }

// --- setup ---------------------------------------------------------------------------------------

void MapNubo::initMap(int columns, int rows, const engine::Size& cellSize, int level, int mode) {
    clearTiles();
    cellSize_ = cellSize;
    // The model has a border one cell wide around the dealt area, which is 1..columns by 1..rows:
    // an 8 x 5 board makes a 10 x 7 model.
    boardSize_ = {static_cast<float>(columns + 2) * cellSize.width, static_cast<float>(rows + 2) * cellSize.height};
    columns_ = columns;
    rows_ = rows;
    gameMode_ = mode;
    // Comes before the deal and the reshuffle, since both draw from random_.
    seedRandom();
    map_.initMap(columns + 2, rows + 2);
    LevelLayout layout(columns, rows);
    // Even a board left empty by a broken layout gets its combo ring: endless feeding can still add
    // tiles and the player remove pairs.
    if (layout.load(level)) {
        // Reads kindCount_, so setKindCount has to be called before initMap.
        TileDealer::deal(layout, kindCount_, map_, random_);
        initWithMapData(map_);
        // Gives the fresh deal an opening move wherever its kinds allow one; it counts in
        // reshuffleCount_ like any other reshuffle.
        reloadNuboForce();
    }
    makeComboIndicator();
}

// Takes a ready grid with its border, so the dealt area is two cells less each way and never below
// 0. Unlike initMap it does not reshuffle: the tiles stay where the model has them.
void MapNubo::initWithModel(const NuboMap& model, const engine::Size& cellSize, int mode) {
    clearTiles();
    columns_ = std::max(model.width() - 2, 0);
    rows_ = std::max(model.height() - 2, 0);
    cellSize_ = cellSize;
    boardSize_ = {static_cast<float>(columns_ + 2) * cellSize.width, static_cast<float>(rows_ + 2) * cellSize.height};
    gameMode_ = mode;
    seedRandom();
    map_ = model;
    initWithMapData(map_);
    makeComboIndicator();
}

// A preset seed makes the draws repeatable; without one the clock supplies it. usedSeed_ records
// the value in both cases, and the C library's separate generator gets it too.
void MapNubo::seedRandom() {
    usedSeed_ = seed_ ? *seed_ : engine::TimeSource::now();
    random_.reseed(usedSeed_);
    srand48(static_cast<long>(usedSeed_));
}

// Walks the border as well; addNubo drops kinds below 1, so empty cells make no card.
void MapNubo::initWithMapData(const NuboMap& map) {
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) addNubo(map.typeGrid(x, y), x, y, map.collisionGrid(x, y));
    }
}

// Makes the card only. The caller must see to it that map_ holds the same tile, as addMoreOneNubo
// does.
void MapNubo::addNubo(int kind, int x, int y, int blocking) {
    if (kind < 1) return;
    auto tile = Card::create();
    tile->setMap(this);
    tile->initWithType(kind, tileStyle_, blocking);
    tile->initWithSize(cellSize_, tileStyle_);
    tile->setCell(x, y);
    tile->setAnchorPoint({0.5f, 0.5f});
    tile->setPosition(createPositionFromMap(static_cast<float>(x), static_cast<float>(y), cellSize_, rows_));
    tiles_.push_back(tile);
    addChild(tile, y * rows_ + x);
}

void MapNubo::clearTiles() {
    // A reshuffle still waiting from the old board would otherwise run on the new one.
    unschedule(kReshuffleKey);
    unSelectNubo();
    touchedTile_ = nullptr;
    for (auto& tile : tiles_) tile->removeFromParentAndCleanup(true);
    tiles_.clear();
}

void MapNubo::makeComboIndicator() {
    // Every setup builds a new ring, so the one from an earlier setup must leave the display
    // first.
    if (comboRing_) comboRing_->removeFromParentAndCleanup(true);
    auto sprite = engine::Sprite::create("map/circle_combo.png");
    comboRing_ = engine::ProgressTimer::create(sprite);
    comboRing_->setType(engine::ProgressTimer::Type::RADIAL);
    comboRing_->setReverseProgress(true);
    const float scale = getScale() != 0 ? 1.0f / getScale() : 1.0f;
    comboRing_->setScale(scale);
    comboRing_->setAnchorPoint({0, 1});
    comboRing_->setPosition(10, engine::Director::getInstance().getWinSize().height);
    comboLabel_ = engine::Label::createWithTTF("", "fonts/arial.ttf", 20);
    comboLabel_->setTextColor(engine::Color4B::BLACK);
    comboLabel_->enableOutline(engine::Color4B::WHITE, 1);
    comboRing_->addChild(comboLabel_);
    comboLabel_->setNormalizedPosition({0.5f, 0.5f});
    comboRing_->setPercentage(0);
    // The ring hangs on the owner's display node, not on the board, so setGame has to come before
    // setup. Without a display the ring still exists and takes updates, but is not shown.
    engine::Node* display = game_ ? game_->comboDisplayParent() : nullptr;
    if (display) {
        display->addChild(comboRing_, kComboRingZ);
    } else {
        engine::log("board: no display node for the combo ring");
    }
}

// Entering the stage starts play afresh: the feed timers, the touch flags and ended_ are all
// reset, while the tiles and the combo stay as they are.
void MapNubo::onEnter() {
    engine::Layer::onEnter();
    feed_.restart();
    scheduleUpdate();
    clearTouchFlags();
    ended_ = false;
    auto& dispatcher = engine::Director::getInstance().getEventDispatcher();
    // Without this, entering a second time would leave two listeners calling the same board.
    if (touchListener_) dispatcher.removeEventListener(touchListener_);
    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    touchListener_->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
    touchListener_->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    touchListener_->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void MapNubo::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

// --- touches -------------------------------------------------------------------------------------

Card* MapNubo::tileAt(const engine::Vec2& location) const {
    // Where tiles overlap, the first in list order wins.
    for (const auto& tile : tiles_) {
        if (tile->isClick(location)) return tile;
    }
    return nullptr;
}

bool MapNubo::onTouchBegan(engine::Touch* touch) {
    // Only one touch is followed at a time: a second finger is refused until the first one's flags
    // are cleared.
    if (ended_ || touchInProgress_ || inputHeld_) return false;
    Card* tile = tileAt(touch->getLocation());
    if (!tile) return false;
    // Gives only the pressed look; selecting or joining waits for onTouchEnded.
    touchNubo(tile);
    touchInProgress_ = true;
    touchHeld_ = true;
    return true;
}

void MapNubo::onTouchMoved(engine::Touch* touch) {
    if (ended_) return;
    Card* tile = tileAt(touch->getLocation());
    // Also holds when both are null, so sliding over bare board does nothing.
    if (tile == touchedTile_.get()) return;
    endTouchNubo();
    if (tile) touchNubo(tile);
}

void MapNubo::onTouchEnded(engine::Touch* touch) {
    if (ended_) return;
    // Neighbours overlap, so a point may be over two tiles; a removal below changes the list.
    std::vector<engine::RefPtr<Card>> under;
    for (const auto& tile : tiles_) {
        if (tile->isClick(touch)) under.push_back(tile);
    }
    for (const auto& tile : under) {
        // On a removal pickNubo has already ended the touch and cleared the flags, so nothing is
        // left to do here.
        if (pickNubo(tile)) return;
    }
    endTouchNubo();
    clearTouchFlags();
}

// Shared by touch and keyboard. Returns true only when a pair was removed; selecting, unselecting
// and a failed join all give false, and a failed join also drops the selection.
bool MapNubo::pickNubo(const engine::RefPtr<Card>& tile) {
    Card* selected = selectedTile_.get();
    if (!selected) {
        selectNubo(tile);
        playEffect("sound/sound-click");
    } else if (selected == tile) {
        unSelectNubo();
        playEffect("sound/sound-click");
    } else if (map_.testGeneral(selected->getCell(), tile->getCell())) {
        endTouchNubo();
        engine::RefPtr<Card> first(selected);
        unSelectNubo();
        killNubo(first, tile);
        clearTouchFlags();
        playEffect("sound/sound-click-kill");
        return true;
    } else {
        unSelectNubo();
        playEffect("sound/sound-click-failure");
    }
    return false;
}

// --- keyboard ------------------------------------------------------------------------------------

void MapNubo::moveCursor(int dx, int dy) {
    // The first key press only shows the cursor: on the selected tile, else on the leftmost tile
    // of the lowest-numbered row, else at (1,1) on an empty board.
    if (!cursorShown_) {
        cursorShown_ = true;
        if (Card* selected = selectedTile_.get()) {
            cursor_ = selected->getCell();
        } else {
            cursor_ = {1, 1};
            const Card* first = nullptr;
            for (const auto& tile : tiles_) {
                if (!first || tile->getCellY() < first->getCellY() ||
                    (tile->getCellY() == first->getCellY() && tile->getCellX() < first->getCellX()))
                    first = tile.get();
            }
            if (first) cursor_ = first->getCell();
        }
        placeCursorFrame();
        return;
    }
    // Left and right: the next tile in the cursor's row. Up and down: the next row holding a tile, on
    // its tile nearest the cursor's column. Nothing that way: stay at the edge. Every tile is reached so.
    const Card* best = nullptr;
    int bestRow = 0, bestGap = 0;
    for (const auto& tile : tiles_) {
        const int x = tile->getCellX(), y = tile->getCellY();
        if (dx != 0) {
            // The product is positive only on the side the key points to: from column 4 with dx
            // -1, a tile at 2 gives 2 and one at 6 gives -2.
            if (y != cursor_.y || (x - cursor_.x) * dx <= 0) continue;
            if (!best || std::abs(x - cursor_.x) < bestGap) {
                best = tile.get();
                bestGap = std::abs(x - cursor_.x);
            }
        } else {
            if ((y - cursor_.y) * dy <= 0) continue;
            const int row = std::abs(y - cursor_.y), gap = std::abs(x - cursor_.x);
            // The nearest row wins, then the smallest column gap, then the lower column: from
            // column 4, tiles at 3 and 5 in the next row lead to 3.
            if (!best || row < bestRow || (row == bestRow && (gap < bestGap || (gap == bestGap && x < best->getCellX())))) {
                best = tile.get();
                bestRow = row;
                bestGap = gap;
            }
        }
    }
    if (best) cursor_ = best->getCell();
    placeCursorFrame();
}

bool MapNubo::pickAtCursor() {
    // A disabled listener means blockInput is in force, so the keyboard waits for the shift just
    // as touches do.
    if (ended_ || inputHeld_ || !cursorShown_ || (touchListener_ && !touchListener_->isEnabled())) return false;
    for (const auto& tile : tiles_) {
        if (tile->getCellX() == cursor_.x && tile->getCellY() == cursor_.y) {
            engine::RefPtr<Card> picked = tile;  // a join takes the tile out of the list
            pickNubo(picked);
            // True means a tile was under the cursor, whether it was selected, unselected or
            // joined.
            return true;
        }
    }
    return false;
}

engine::Node* MapNubo::getCursorFrame() const { return cursorFrame_.get(); }

void MapNubo::placeCursorFrame() {
    engine::Node* frame = cursorFrame_.get();
    // The frame is built at first use as a child of the board and after that only moved.
    if (!frame) {
        auto made = engine::ui::FocusFrame::create();
        made->setFramedSize(cellSize_, 2);
        addChild(made, kCursorZ);
        frame = made.get();
        cursorFrame_ = frame;
    }
    frame->setPosition(createPositionFromMap(static_cast<float>(cursor_.x), static_cast<float>(cursor_.y), cellSize_, rows_));
}

// Ends the pressed look without picking anything; an earlier selection stays.
void MapNubo::onTouchCancelled(engine::Touch*) {
    if (ended_) return;
    endTouchNubo();
    clearTouchFlags();
}

void MapNubo::touchNubo(Card* tile) {
    touchedTile_ = tile;
    tile->touchNubo();
}

void MapNubo::endTouchNubo() {
    if (Card* tile = touchedTile_.get()) {
        tile->endTouchNubo();
        touchedTile_ = nullptr;
    }
}

void MapNubo::selectNubo(Card* tile) {
    // Keeps at most one tile selected.
    unSelectNubo();
    tile->select();
    selectedTile_ = tile;
}

void MapNubo::unSelectNubo() {
    if (Card* tile = selectedTile_.get()) tile->unSelect();
    selectedTile_ = nullptr;
}

// touchInProgress_ refuses a second touch, touchHeld_ holds off reloadNubo; leaving either set
// would lock that action.
void MapNubo::clearTouchFlags() {
    touchInProgress_ = false;
    touchHeld_ = false;
}

void MapNubo::playEffect(const char* name) {
    char file[96];
    std::snprintf(file, sizeof file, "%s.mp3", name);
    engine::AudioEngine::getInstance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// --- removal -------------------------------------------------------------------------------------

void MapNubo::killNubo(Card* first, Card* second) {
    // Both leave the list below; keep them until the shift has read their cells.
    const engine::RefPtr<Card> keepFirst(first);
    const engine::RefPtr<Card> keepSecond(second);
    // Raised first, because the popups, their colours and onKillNubo all use the new count.
    raiseCombo();
    // Draws the path map_ holds at this moment, so it comes before the removals and the new move
    // search, which work on the same map_.
    if (showPath_) showPath();
    showScorePopup(first);
    showScorePopup(second);
    killNubo(first);
    killNubo(second);
    if (game_) game_->onKillNubo(combo_);
    if (gameMode_ == kEndlessMode) {
        feed_.restartWait();
    } else {
        // plan needs both cells empty in map_, so the shift has to follow the two removals.
        moveByLevelType(first, second);
    }
    // Searched after the shift, when map_ matches the tiles' new cells; a move that existed before
    // may be gone, or a new one open.
    if (!isExistPath()) {
        // Held weakly, so the waiting callback does nothing if the board is gone by then.
        engine::WeakRef<MapNubo> self(this);
        scheduleOnce(
            [self](float) {
                if (MapNubo* board = self.get()) board->reloadNuboForce();
            },
            kReshuffleDelay, kReshuffleKey);
    }
}

// Each removal refills the full countdown, so a chain lasts as long as the next pair comes within
// kComboTime. The count stops at kMaxCombo, but the time is still refilled.
void MapNubo::raiseCombo() {
    combo_ = std::min(combo_ + 1, kMaxCombo);
    comboTimeLeft_ = kComboTime;
    comboActive_ = true;
    if (comboLabel_) comboLabel_->setString(formatted("x%d", combo_));
    if (comboRing_) {
        comboRing_->setPercentage(comboTimeLeft_ * 100 / kComboTime);
        comboRing_->setColor(comboColor(combo_));
    }
}

void MapNubo::showPath() {
    std::vector<engine::Vec2> points;
    const auto& record = map_.pathPoints();
    // The bound is inclusive: a pathCount() of 2 reads points 0, 1 and 2. The second test keeps
    // the index below kMaxPathPoints.
    for (int i = 0; i <= map_.pathCount() && i < NuboMap::kMaxPathPoints; ++i) {
        points.push_back({static_cast<float>(record[static_cast<size_t>(i)].x),
                          static_cast<float>(record[static_cast<size_t>(i)].y)});
    }
    auto path = DrawPath::create(columns_, rows_, cellSize_);
    path->drawWithPath(points, static_cast<int>(points.size()));
    addChild(path, kPathZ);
}

// Shows 5 points per combo step on each tile, so a pair at combo 3 shows +15 twice. It only
// displays them; the owner hears of the removal through onKillNubo.
void MapNubo::showScorePopup(const Card* tile) {
    auto label = engine::Label::createWithTTF(formatted("+%d", 5 * combo_), "fonts/arial.ttf", 15);
    label->setTextColor(engine::Color4B(comboColor(combo_), 255));
    label->enableOutline(engine::Color4B::WHITE, 1);
    label->setPosition(tile->getPosition());
    addChild(label, kPopupZ);
    // With reduced motion the points stay where they show up.
    const bool still = PlayerOptions::game().isReducedMotion();
    // The label removes itself after 0.2 + 0.5 + 0.5 = 1.2 seconds, with or without the movement.
    label->runAction(engine::Sequence::create({
        still ? engine::RefPtr<engine::FiniteTimeAction>(engine::DelayTime::create(0.2f))
              : engine::RefPtr<engine::FiniteTimeAction>(engine::MoveBy::create(0.2f, {0, 20})),
        engine::DelayTime::create(0.5f),
        engine::FadeOut::create(0.5f),
        engine::RemoveSelf::create(),
    }));
}

// Takes the tile out of map_ and tiles_ at once, so path tests and the tile count no longer see
// it; only its node stays on for the animation.
void MapNubo::killNubo(Card* tile) {
    // Erasing from tiles_ drops the list's reference, and the tile is still used below.
    const engine::RefPtr<Card> keep(tile);
    map_.removeNubo(tile->getCellX(), tile->getCellY());
    std::erase(tiles_, keep);
    // No pointer of the board may outlive the tile's place on it, whoever removed it.
    if (selectedTile_.get() == tile) unSelectNubo();
    if (touchedTile_.get() == tile) touchedTile_ = nullptr;
    tile->killNubo();
    if (PlayerOptions::game().isReducedMotion()) {
        // Gone at once, without shrinking or a burst: nothing of the play waits for the animation.
        tile->removeFromParentAndCleanup(true);
        return;
    }
    // Board or card may be gone before the shrinking ends; weak references let the callback find
    // that out and skip the burst.
    engine::WeakRef<MapNubo> self(this);
    engine::WeakRef<Card> gone(tile);
    tile->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.11f, 0),
        engine::CallFunc::create([self, gone] {
            MapNubo* board = self.get();
            Card* card = gone.get();
            if (board && card) board->killNuboAnimationFinished(card);
        }),
    }));
}

void MapNubo::killNuboAnimationFinished(engine::Node* node) {
    auto burst = engine::ParticleSystemQuad::create("kill-effect.plist");
    // The position is read before the node is removed, as the removal may free it.
    burst->setPosition(node->getPosition());
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, kParticleZ);
    node->removeFromParentAndCleanup(true);
}

// --- shifts --------------------------------------------------------------------------------------

void MapNubo::moveByLevelType(const Card* first, const Card* second) {
    bool moved = false;
    if (levelType_ == LevelShift::kFlip) {
        moved = flipByLevelType();
    } else {
        const LevelShift::Grid grid = LevelShift::plan(levelType_, map_, first->getCell(), second->getCell());
        const bool vertical = LevelShift::isVertical(levelType_);
        for (const auto& tile : tiles_) {
            // The grid was worked out before any tile moved and each tile reads it at its own old
            // cell, so the order of the list does not matter.
            const int d = grid.at(tile->getCellX(), tile->getCellY());
            if (d == 0) continue;
            if (vertical) {
                tile->moveTo(tile->getCellX(), tile->getCellY() + d);
            } else {
                tile->moveTo(tile->getCellX() + d, tile->getCellY());
            }
            moved = true;
        }
    }
    if (moved) blockInput();
    // Reads the cells right after moveTo, so it relies on moveTo setting the new cell at once and
    // not at the end of the slide.
    updateMapData();
}

// faceUp is a snapshot taken before any turn: tiles that were down come up, and the new picks come
// only from those that were up, so no tile is turned twice.
bool MapNubo::flipByLevelType() {
    std::vector<bool> faceUp;
    faceUp.reserve(tiles_.size());
    for (const auto& tile : tiles_) faceUp.push_back(!tile->isFaceDown());
    const std::vector<size_t> chosen = LevelShift::pickFaceDown(faceUp, random_);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        if (!faceUp[i]) tiles_[i]->flipCard(true, 0.2f);
    }
    for (size_t i : chosen) tiles_[i]->flipCard(false, 0.2f);
    // Only tiles turned down count as a move; a removal that just turns tiles up does not block
    // input.
    return !chosen.empty();
}

// Rebuilds the grid from the cards. Moving kinds cell by cell could overwrite a tile that has not
// yet left its cell.
void MapNubo::updateMapData() {
    map_.initMap(map_.width(), map_.height());
    for (const auto& tile : tiles_) map_.addNubo(tile->getKind(), tile->getCellX(), tile->getCellY(), tile->getBlocking());
}

void MapNubo::blockInput() {
    if (touchListener_) touchListener_->setEnabled(false);
    // A disabled listener hears no touch end: the touch under way ends here, or the board would wait
    // for it for ever.
    endTouchNubo();
    clearTouchFlags();
    if (game_) game_->enableUseItemInGame(false);
}

// Undoes blockInput on the first playing frame in which every card is idle. The early return
// spares the walk over the tiles while input is open.
void MapNubo::unblockInputWhenIdle() {
    if (!touchListener_ || touchListener_->isEnabled()) return;
    for (const auto& tile : tiles_) {
        if (!tile->isIdle()) return;
    }
    touchListener_->setEnabled(true);
    if (game_) game_->enableUseItemInGame(true);
}

// --- per-frame step ------------------------------------------------------------------------------

void MapNubo::update(float dt) {
    // In any other status the feed, the combo countdown and the return of input all stand still.
    if (playStatus_ != kPlaying) return;
    // step runs only in endless mode and takes kindCount_ by reference, so a ramp in this frame
    // already widens the kinds picked for the new tiles.
    if (gameMode_ == kEndlessMode && feed_.step(dt, countCardOnMap(), columns_ * rows_, kindCount_)) addMoreOneNubo();
    unblockInputWhenIdle();
    stepCombo(dt);
}

void MapNubo::stepCombo(float dt) {
    if (!comboActive_) return;
    comboTimeLeft_ -= dt;
    if (comboTimeLeft_ <= 0) {
        // The next pair after a lapse therefore starts again at combo 1.
        combo_ = 0;
        comboActive_ = false;
        if (comboLabel_) comboLabel_->setString("");
    }
    if (comboRing_) comboRing_->setPercentage(comboTimeLeft_ * 100 / kComboTime);
}

void MapNubo::addMoreOneNubo() {
    for (const EndlessFeed::Addition& a : EndlessFeed::pickAdditions(map_, columns_, rows_, kindCount_, random_)) {
        // addNubo makes only the card, so the model gets the tile separately; path tests would
        // otherwise see an empty cell.
        map_.addNubo(a.kind, a.cell.x, a.cell.y, 1);
        addNubo(a.kind, a.cell.x, a.cell.y, 1);
        // A tile is made with its picture hidden and only the level start turns the board up: a fed
        // tile turns itself up as it arrives, or the player would match pictures nobody can see.
        tiles_.back()->flipCard(true, kFedTileTurn);
    }
}

// --- move search, shuffle, bomb, turn ------------------------------------------------------------

bool MapNubo::isExistPath(Card* first, Card* second) {
    // Kinds are compared first, so the path test runs only for tiles that match.
    return first->getKind() == second->getKind() && map_.testGeneral(first->getCell(), second->getCell());
}

// slots_[i] stands for tiles_[i]; reloadNuboForce depends on that order when it hands the new
// cells back to the cards.
void MapNubo::refreshSlots() {
    slots_.resize(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) slots_[i] = {tiles_[i]->getKind(), tiles_[i]->getCell()};
}

bool MapNubo::isExistPath() {
    refreshSlots();
    return TileShuffle::anyMove(slots_, map_);
}

void MapNubo::reloadNuboForce() {
    ++reshuffleCount_;
    refreshSlots();
    // No updateMapData follows, so map_ must leave this call already matching the shuffled slots.
    if (TileShuffle::shuffleUntilMove(slots_, map_, random_) == TileShuffle::Result::NoMovePossible) {
        // Endless play can stay in this state for many reshuffles, until new tiles arrive.
        if (!noMoveLogged_) {
            engine::logDebug("reshuffle: no two of the %zu tiles share a kind, so no move can exist", slots_.size());
        }
        noMoveLogged_ = true;
    } else {
        noMoveLogged_ = false;
    }
    for (size_t i = 0; i < tiles_.size(); ++i) {
        Card* tile = tiles_[i];
        // Each card keeps its kind and changes only its cell; cards whose cell stayed the same are
        // left alone.
        if (!(tile->getCell() == slots_[i].cell)) tile->placeAt(slots_[i].cell.x, slots_[i].cell.y);
    }
}

void MapNubo::reloadNubo() {
    // Refuses during a touch and with two tiles or fewer; the automatic reshuffle calls
    // reloadNuboForce and skips both checks.
    if (touchHeld_ || tiles_.size() <= 2) return;
    reloadNuboForce();
}

void MapNubo::swapNubo(Card* a, Card* b) {
    // Both cells are copied first, because placeAt on a would lose the cell b has to take.
    const MapPosition ca = a->getCell();
    const MapPosition cb = b->getCell();
    map_.swapNubo(ca.x, ca.y, cb.x, cb.y);
    a->placeAt(cb.x, cb.y);
    b->placeAt(ca.x, ca.y);
}

// Draws nothing at random: it takes the first joinable pair in list order. Using killNubo gives it
// the same combo, popups and shift as a player's join, and with no such pair it does nothing.
void MapNubo::removeRandomCouple() {
    for (size_t i = 0; i < tiles_.size(); ++i) {
        for (size_t j = i + 1; j < tiles_.size(); ++j) {
            if (isExistPath(tiles_[i], tiles_[j])) {
                killNubo(tiles_[i], tiles_[j]);
                // Has to leave both loops, as the removal has changed the list they index.
                return;
            }
        }
    }
}

void MapNubo::flipCard() {
    // Lets touches and the cursor in as the turn starts, not when it ends.
    inputHeld_ = false;
    for (const auto& tile : tiles_) tile->flipCard(true, 1.0f);
}

}  // namespace nubo
