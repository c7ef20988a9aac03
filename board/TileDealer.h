// Deals a level's tiles into the grid model: kinds in pairs from a pool of every kind in play.
#pragma once

#include "board/LevelLayout.h"
#include "board/NuboMap.h"
#include "board/RunRandom.h"

namespace nubo {

class TileDealer {
public:
    // For each non-zero layout entry in reading order, puts a tile into map at (column + 1, row + 1)
    // with the entry as its blocking value. Tiles come in pairs of one kind (consecutive in reading
    // order); each pass through the pool 1..kindCount gives every kind to exactly one pair. Draws one
    // number from random per pair. A kindCount below 1 deals kind 1 (logged).
    static void deal(const LevelLayout& layout, int kindCount, NuboMap& map, RunRandom& random);
};

}  // namespace nubo
