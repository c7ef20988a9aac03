// How the remaining tiles move after a pair is removed, by level type: the shift grid of types 2 to 7
// and the random pick of tiles that type 8 turns face down. Pure rules on the grid model; the board
// node animates what they say.
#pragma once

#include <cstddef>
#include <vector>

#include "board/MapPosition.h"
#include "board/NuboMap.h"
#include "board/RunRandom.h"

namespace nubo {

class LevelShift {
public:
    enum Type {
        kStill = 1,
        kDown = 2,
        kUp = 3,
        kRight = 4,
        kLeft = 5,
        kSplit = 6,
        kGather = 7,
        kFlip = 8,
    };

    // Level number mod 8, a remainder of 0 giving 8 (levels 1..8 are types 1..8).
    static int typeForLevel(int level);
    // Types 2 and 3 move tiles along their column, 4 to 7 along their row.
    static bool isVertical(int type) { return type == kDown || type == kUp; }

    // Signed number of cells each cell's tile moves along the type's axis; the grid is the model's size.
    class Grid {
    public:
        Grid(int width, int height) : width_(width), height_(height), cells_(static_cast<size_t>(width * height), 0) {}
        int at(int x, int y) const { return cells_[index(x, y)]; }
        void add(int x, int y, int d) { cells_[index(x, y)] += d; }
        int width() const { return width_; }
        int height() const { return height_; }
        bool empty() const;

    private:
        size_t index(int x, int y) const { return static_cast<size_t>(x * height_ + y); }
        int width_;
        int height_;
        std::vector<int> cells_;
    };

    // The shift grid of types 2 to 7 after first and second were removed (both already empty in the
    // model). Any other type gives an all-zero grid.
    static Grid plan(int type, const NuboMap& map, const MapPosition& first, const MapPosition& second);

    // Type 8: which of the remaining tiles (faceUp[i] per tile in list order) turn face down. At most 5
    // when at least 10 tiles remain, else at most 2; one number from random per face-up tile, also after the limit
    // is reached. Gives the list indices in order.
    static std::vector<size_t> pickFaceDown(const std::vector<bool>& faceUp, RunRandom& random);

private:
    static void planOne(int type, const NuboMap& map, const MapPosition& removed, Grid& grid);
};

}  // namespace nubo
