// One tile on the board: a background sprite with the tile's picture and a selection overlay as
// children. It carries its kind, blocking value and cell, and animates what the board asks: a move to
// another cell, a turn face up or down, the selection showing or not.
#pragma once

#include <string>

#include "board/MapPosition.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace nubo {

class MapNubo;

class Card : public engine::Sprite {
public:
    static constexpr int kIdle = 1;
    static constexpr int kBusy = 2;  // moving or turning
    static constexpr float kMoveTime = 0.2f;
    static constexpr const char* kIconName = "icon";
    static const engine::Color3B kSelectedTint;  // the selected face's colour (the picture keeps its own)

    static engine::RefPtr<Card> create();
    ~Card() override;

    // The board whose cell size and row count place the tile.
    void setMap(MapNubo* board);

    // Shows the background "glimmet-bg-icon-<style>.png" and adds the hidden selection overlay. A
    // missing frame logs and leaves the tile blank (initWithSize still gives it the cell's size).
    bool initWithType(int kind, int style, int blocking);
    // Adds the hidden picture "item<kind>.png" and scales the tile to exactly one cell.
    void initWithSize(const engine::Size& cellSize, int style);

    // Whether the touch lies on the tile, borders included (a turn in progress does not narrow it).
    bool isClick(const engine::Touch* touch) const;
    bool isClick(const engine::Vec2& location) const;

    void select();
    void unSelect();
    bool isSelected() const;

    // The cell changes at once (and the drawing order with it); the sprite travels there over 0.2 s
    // (with reduced motion it is there at once), busy meanwhile.
    void moveTo(int x, int y);
    // A move or turn has ended.
    void moveToFinish();
    // Puts the tile in cell (x, y) at once, ending a move still under way (shuffles and swaps).
    void placeAt(int x, int y);
    // Turns edge-on, shows or hides the picture, turns back; busy meanwhile. With reduced motion the
    // picture shows or hides at once and the tile is busy just as long.
    void flipCard(bool faceUp, float duration);

    // Hooks the board calls when a touch reaches the tile, when it leaves it and when the tile is
    // removed. Tiles do nothing with them.
    void touchNubo() {}
    void endTouchNubo() {}
    void killNubo() {}

    int getKind() const { return kind_; }
    int getStyle() const { return style_; }
    int getBlocking() const { return blocking_; }
    int getCellX() const { return x_; }
    int getCellY() const { return y_; }
    MapPosition getCell() const { return {x_, y_}; }
    // Sets the cell only (the board places new tiles itself).
    void setCell(int x, int y) {
        x_ = x;
        y_ = y;
    }
    int getState() const { return state_; }
    bool isIdle() const { return state_ == kIdle; }
    bool isFaceDown() const { return faceDown_; }
    // Whether the picture shows.
    bool isPictureShown() const;
    const engine::Vec2& getCellScale() const { return cellScale_; }

private:
    Card();
    static std::string frameName(const char* format, int number);
    // Position and drawing order of cell (x, y) on the board; false when the board is gone.
    bool placement(int x, int y, engine::Vec2& position, int& z) const;
    void beginBusy();
    void endBusy();
    // Stops a running action of this tag; true when one was running.
    bool stopTagged(int tag);

    engine::Vec2 cellScale_{1, 1};
    engine::WeakRef<MapNubo> board_;
    int kind_ = 0;
    int style_ = 1;
    int blocking_ = 0;
    int x_ = 0;
    int y_ = 0;
    int state_ = kIdle;
    bool faceDown_ = false;
    int busy_ = 0;  // moves and turns under way; the tile is idle at 0
    engine::RefPtr<engine::Sprite> selectedOverlay_;
    engine::RefPtr<engine::Sprite> icon_;
};

}  // namespace nubo
