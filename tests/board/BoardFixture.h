// Real board nodes on a headless engine with the game's own resources: the tile atlas loaded, a fixed
// "now" for the dealing seed, an owner that records what the board reports, and taps on tiles.
#pragma once

#include <string>
#include <vector>

#include "board/BoardOwner.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "engine/Scene.h"
#include "support/RenderFixture.h"

namespace boardtest {

// The play scene's part, as the board sees it.
class RecordingOwner : public nubo::BoardOwner {
public:
    void onKillNubo(int combo) override { combos.push_back(combo); }
    void enableUseItemInGame(bool enable) override { itemSwitches.push_back(enable); }
    engine::Node* comboDisplayParent() override { return display; }

    std::vector<int> combos;
    std::vector<bool> itemSwitches;
    engine::Node* display = nullptr;
};

class BoardFixture : public testsupport::RenderFixture {
protected:
    static constexpr long long kNow = 1700000000;
    static inline const engine::Size kCell{50, 50};
    static inline const engine::Vec2 kOrigin{120, 80};

    void SetUp() override;
    void TearDown() override;

    // A board dealt from a level's layout, on stage, in play state 2.
    engine::RefPtr<nubo::MapNubo> dealBoard(int columns, int rows, int level, int mode = 0, int levelType = 1,
                                            int kinds = 12);
    // A board of a drawn model (boardtext letters), on stage, in play state 2.
    engine::RefPtr<nubo::MapNubo> drawnBoard(const std::vector<std::string>& rows, int levelType = 1, int mode = 0);

    // The tile in grid cell (x, y), or nullptr.
    nubo::Card* tileAt(int x, int y) const;
    // The centre of a tile in world points.
    engine::Vec2 worldOf(const nubo::Card* tile) const;
    void tap(const nubo::Card* tile);
    void tapCell(int x, int y) { tap(tileAt(x, y)); }
    // Effects played since the last call, by file name.
    std::vector<std::string> takeSounds();

    engine::Scene* scene = nullptr;
    RecordingOwner owner;
    engine::RefPtr<nubo::MapNubo> board;

private:
    engine::RefPtr<nubo::MapNubo> stage(engine::RefPtr<nubo::MapNubo> made);
};

}  // namespace boardtest
