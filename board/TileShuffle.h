// The move search and the reshuffle on the grid model: tiles are (kind, cell) slots in the board's list
// order; an exchange trades the cells of two slots in the list and in the model.
#pragma once

#include <cstddef>
#include <vector>

#include "board/MapPosition.h"
#include "board/NuboMap.h"
#include "board/RunRandom.h"

namespace nubo {

struct TileSlot {
    int kind = 0;
    MapPosition cell;
};

class TileShuffle {
public:
    static constexpr int kExchanges = 100;
    // A reshuffle that finds no move in this many passes stops (logged) rather than spin.
    static constexpr int kMaxPasses = 1000;

    enum class Result {
        MoveFound,       // a joinable pair exists (or fewer than 3 tiles remain)
        NoMovePossible,  // no two tiles share a kind: no arrangement can have a move
        GaveUp,          // the pass bound was reached without a move
    };

    // Whether the two slots have one kind and join (the model's path record is left as it was).
    static bool isJoinable(const TileSlot& first, const TileSlot& second, const NuboMap& map) {
        return first.kind == second.kind && map.canJoin(first.cell, second.cell);
    }
    // True with fewer than 3 tiles, else whether some pair i < j in list order joins; stops at the first.
    static bool anyMove(const std::vector<TileSlot>& tiles, NuboMap& map);

    // Exchanges the cells of tiles a and b in the list and in the model.
    static void exchange(std::vector<TileSlot>& tiles, size_t a, size_t b, NuboMap& map);

    // Shuffles (100 random exchanges of tiles of different kinds, then one rotation along the list)
    // until anyMove holds; at least one pass when 3 or more tiles remain, none with fewer. When every
    // tile has one kind, exchanges change nothing: it only tests. Draws its numbers from random.
    static Result shuffleUntilMove(std::vector<TileSlot>& tiles, NuboMap& map, RunRandom& random);

private:
    static void shufflePass(std::vector<TileSlot>& tiles, NuboMap& map, RunRandom& random);
};

}  // namespace nubo
