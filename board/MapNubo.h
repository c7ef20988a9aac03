// The board node: owns the grid model and the tile sprites, deals a level's layout in pairs, turns
// touches into selections and removals (lightning, pop-ups, combo ring, particles), shifts tiles by the
// level type, feeds tiles in endless mode, and keeps a move available by reshuffling. It serves the
// play scene's items (bomb, reshuffle) and the level-start turn of all tiles.
//
// Public surface agreed with the play scene; the board's own fields and helpers are private.
#pragma once

#include <memory>
#include <vector>

#include "board/BoardOwner.h"
#include "board/NuboMap.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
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
    void removeRandomCouple(); // the bomb item
    void flipCard();           // every tile face up over 1 s (level start)
    void endGame();            // touches are ignored from now on
    bool isEnded() const;

    const NuboMap& getModel() const;
    const std::vector<engine::RefPtr<Card>>& getTiles() const;
    int getCombo() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
};

}  // namespace nubo
