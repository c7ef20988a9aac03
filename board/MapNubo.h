// The board node (MapNubo; the grid model it owns is NuboMap): owns the tile sprites, deals a level's layout
// in pairs, turns touches into selections and removals (lightning, pop-ups, combo ring, particles), shifts
// tiles by the level type, feeds tiles in endless mode, and keeps a move available by reshuffling. It serves
// the play scene's items (bomb, reshuffle) and the level-start turn of all tiles.
//
// Public surface agreed with the play scene; the board's own fields and helpers are private.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/BoardOwner.h"
#include "board/EndlessFeed.h"
#include "board/NuboMap.h"
#include "board/PlayStatus.h"
#include "board/RunRandom.h"
#include "board/TileShuffle.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"

namespace nubo {

class Card;

class MapNubo : public engine::Layer {
public:
    static engine::RefPtr<MapNubo> create();
    ~MapNubo() override;

    // Set before initMap.
    void setGame(BoardOwner* game);
    void setLevelType(int type);
    void setKindCount(int kinds);
    int getKindCount() const;
    // The run's seed: initMap seeds the board's random stream (and the process generator, for the
    // effects) with it. Without one, the current time in whole seconds.
    void setSeed(int64_t seed) { seed_ = seed; }
    // The seed initMap used (0 before it ran).
    int64_t getSeed() const { return usedSeed_; }
    // Every draw of the rules (deal, reshuffle, feed, flips) comes from here.
    const RunRandom& getRandom() const { return random_; }

    // Builds the model (columns + 2 by rows + 2), deals "CSV/level<level>.json", shuffles until a move
    // exists and makes the combo indicator. mode: 0 normal, 1 endless.
    void initMap(int columns, int rows, const engine::Size& cellSize, int level, int mode);

    // The play state copied from the play scene; the per-frame step works only in state 2.
    void setPlayStatus(int status);
    int getPlayStatus() const;

    int countCardOnMap() const;
    engine::Size getMapSize() const;

    // Items and level flow.
    bool isExistPath();        // any joinable pair (or fewer than 3 tiles)
    void reloadNubo();         // the shuffle item
    void reloadNuboForce();    // shuffle until a move exists (always ends)
    int getReshuffleCount() const { return reshuffleCount_; }  // reloadNuboForce calls so far, the deal's included
    void removeRandomCouple(); // the bomb item
    void flipCard();           // every tile face up over 1 s (level start); ends holdInputUntilFlip
    // Taps and cursor picks are ignored until flipCard(): the faces are hidden meanwhile, so a tap
    // would pick a tile the player cannot see.
    void holdInputUntilFlip() { inputHeld_ = true; }
    bool isInputHeld() const { return inputHeld_; }
    void endGame();            // touches are ignored from now on
    bool isEnded() const;

    const NuboMap& getModel() const;
    const std::vector<engine::RefPtr<Card>>& getTiles() const;
    int getCombo() const;

    // Keyboard play. A cursor over the cells, drawn once a key has moved it: the first move puts it on
    // the selected tile (else the top-left tile); later moves jump over empty cells to the next tile in
    // the row (left, right) or to the next row holding tiles (up, down), and stay put at the edge. pickAtCursor() does what a tap on the tile under the
    // cursor does (select, unselect or join) and gives false when there is none or taps are off.
    void moveCursor(int dx, int dy);
    bool pickAtCursor();
    bool hasCursor() const { return cursorShown_; }
    MapPosition getCursor() const { return cursor_; }
    engine::Node* getCursorFrame() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // --- beyond the agreed surface: what tiles, tools and tests read ------------------------------
    static constexpr float kComboTime = 3.0f;
    static constexpr float kReshuffleDelay = 0.2f;
    static constexpr int kMaxCombo = 5;
    static constexpr float kFedTileTurn = 0.2f;  // seconds a tile fed in endless play takes to turn up
    static constexpr int kCursorZ = 100000;      // above every tile (tiles sit at y * rows + x)

    // Where tiles sit and how big they are.
    const engine::Size& getCellSize() const { return cellSize_; }
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    int getLevelType() const { return levelType_; }
    int getGameMode() const { return gameMode_; }
    float getFeedInterval() const { return feed_.feedInterval; }

    // The tile waiting for its partner, and the one under the finger; empty once the tile has left.
    Card* getSelectedTile() const { return selectedTile_.get(); }
    Card* getTouchedTile() const { return touchedTile_.get(); }
    // Whether touches reach the board now (off while shifted or turned tiles are still moving).
    bool isTouchEnabled() const { return touchListener_ && touchListener_->isEnabled(); }
    // The combo indicator (added to the owner's display node) and its count text.
    engine::ProgressTimer* getComboRing() const { return comboRing_.get(); }
    engine::Label* getComboLabel() const { return comboLabel_.get(); }

    // Whether two tiles have one kind and join; the model's path record then describes the path.
    bool isExistPath(Card* first, Card* second);
    // Trades the cells of two tiles, in the model and on screen, at once.
    void swapNubo(Card* a, Card* b);
    // Endless mode: up to two tiles of random kinds in random empty cells, face down.
    void addMoreOneNubo();
    // A tile sprite for grid cell (x, y); nothing when kind < 1. The model is not touched.
    void addNubo(int kind, int x, int y, int blocking);
    // A tile sprite for every cell of map holding a tile, column by column, top to bottom.
    void initWithMapData(const NuboMap& map);
    // Sets the board up from a ready model (width columns + 2, height rows + 2) instead of a level's
    // layout: no dealing and no shuffle; the combo ring is made as by initMap. For tools and tests that
    // need a known board.
    void initWithModel(const NuboMap& model, const engine::Size& cellSize, int mode);

protected:
    MapNubo();

private:
    // Touches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);
    // The first tile in list order under a point, or nullptr.
    Card* tileAt(const engine::Vec2& location) const;
    void touchNubo(Card* tile);
    void endTouchNubo();
    void selectNubo(Card* tile);
    void unSelectNubo();
    void clearTouchFlags();
    // One tile picked by a tap or the keyboard: select, unselect, join or miss. True when joined.
    bool pickNubo(const engine::RefPtr<Card>& tile);
    void placeCursorFrame();

    // Removal of a joined pair and of single tiles.
    void killNubo(Card* first, Card* second);
    void killNubo(Card* tile);
    void killNuboAnimationFinished(engine::Node* node);
    void raiseCombo();
    void showPath();
    void showScorePopup(const Card* tile);

    // Shifts after a removal.
    void moveByLevelType(const Card* first, const Card* second);
    bool flipByLevelType();
    void updateMapData();
    // Touches and items off until every tile is idle again.
    void blockInput();
    void unblockInputWhenIdle();

    void seedRandom();
    void stepCombo(float dt);
    void makeComboIndicator();
    void refreshSlots();
    void clearTiles();
    static void playEffect(const char* name);

    EndlessFeed feed_;           // feedTimer, rampTimer, feedInterval
    std::optional<int64_t> seed_;
    int64_t usedSeed_ = 0;
    RunRandom random_;
    int gameMode_ = 0;           // PlayMode: kNormalMode or kEndlessMode
    int levelType_ = 1;
    float comboTimeLeft_ = kComboTime;
    int combo_ = 0;
    bool comboActive_ = false;
    bool touchInProgress_ = false;  // a touch that began on a tile has not ended yet
    bool touchHeld_ = false;        // the same moments; read by the shuffle item
    bool noMoveLogged_ = false;     // "no two tiles share a kind" was logged since the last shuffle with a move
    std::vector<engine::RefPtr<Card>> tiles_;  // every tile on the board, in creation order
    engine::WeakRef<Card> selectedTile_;
    engine::WeakRef<Card> touchedTile_;
    engine::RefPtr<engine::ProgressTimer> comboRing_;
    engine::RefPtr<engine::Label> comboLabel_;
    bool ended_ = false;
    bool inputHeld_ = false;  // holdInputUntilFlip
    BoardOwner* game_ = nullptr;  // not owned: the play scene owns the board
    int kindCount_ = 20;
    int tileStyle_ = 1;
    bool showPath_ = true;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener_;
    MapPosition cursor_{0, 0};
    bool cursorShown_ = false;
    engine::WeakRef<engine::Node> cursorFrame_;
    int columns_ = 0;
    int rows_ = 0;
    NuboMap map_;
    engine::Size boardSize_;
    engine::Size cellSize_;
    int playStatus_ = kWaiting;
    int reshuffleCount_ = 0;
    std::vector<TileSlot> slots_;  // the tiles as (kind, cell), reused by the move search and shuffle
};

}  // namespace nubo
