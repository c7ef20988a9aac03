// Shift rules of the level types.
#include "board/LevelShift.h"

#include <algorithm>
#include <cstdlib>

namespace nubo {

// Turns a removed pair into moves for the tiles that remain. plan runs planOne once per removed
// cell over one shared Grid, so a tile lying in both runs collects both shifts, while pickFaceDown
// chooses tiles to turn over instead. The map is only read here; the caller applies the result.
int LevelShift::typeForLevel(int level) {
    const int type = level % 8;
    return type <= 0 ? type + 8 : type;
}

bool LevelShift::Grid::empty() const {
    return std::all_of(cells_.begin(), cells_.end(), [](int d) { return d == 0; });
}

LevelShift::Grid LevelShift::plan(int type, const NuboMap& map, const MapPosition& first, const MapPosition& second) {
    Grid grid(map.width(), map.height());
    // Up and left shifts count from the second tile; the sums are the same either way.
    const bool secondFirst = type == kUp || type == kLeft;
    planOne(type, map, secondFirst ? second : first, grid);
    planOne(type, map, secondFirst ? first : second, grid);
    return grid;
}

// For kDown with (3,4) and (3,6) removed, tiles at y 1 to 3 get +2 and the one at y 5 gets +1,
// which closes both gaps.
void LevelShift::planOne(int type, const NuboMap& map, const MapPosition& removed, Grid& grid) {
    const int x = removed.x;
    const int y = removed.y;
    const int width = map.width();
    const int height = map.height();
    const int mid = width / 2;
    // Adds d to every tile-holding cell of the run, walking from..to inclusive in steps of +1 or -1.
    const auto mark = [&](bool alongRow, int from, int to, int d) {
        const int step = from <= to ? 1 : -1;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            const int cx = alongRow ? i : x;
            const int cy = alongRow ? y : i;
            if (map.typeGrid(cx, cy) != 0) grid.add(cx, cy, d);
        }
    };
    switch (type) {
    case kDown: if (y - 1 >= 1) mark(false, y - 1, 1, +1); break;
    case kUp: if (y + 1 <= height - 1) mark(false, y + 1, height - 1, -1); break;
    case kRight: if (x - 1 >= 1) mark(true, x - 1, 1, +1); break;
    case kLeft: if (x + 1 <= width - 1) mark(true, x + 1, width - 1, -1); break;
    // With width 10, mid is 5: removing x 2 sends cells 3 and 4 left, removing x 7 sends 6 and 5
    // right, so the middle opens.
    case kSplit:
        if (x < mid) {
            if (x + 1 <= mid - 1) mark(true, x + 1, mid - 1, -1);
        } else if (x - 1 >= mid) {
            mark(true, x - 1, mid, +1);
        }
        break;
    case kGather:
        if (x < mid) {
            if (x - 1 >= 1) mark(true, x - 1, 1, +1);
        } else if (x + 1 <= width - 1) {
            mark(true, x + 1, width - 1, -1);
        }
        break;
    default: break;
    }
}

std::vector<size_t> LevelShift::pickFaceDown(const std::vector<bool>& faceUp, RunRandom& random) {
    const size_t limit = faceUp.size() >= 10 ? 5 : 2;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < faceUp.size(); ++i) {
        if (!faceUp[i]) continue;
        // Drawn before the limit is tested, so the number of draws depends only on how many tiles
        // are face up.
        const long r = random.next();
        if (chosen.size() < limit && r % 5 == 4) chosen.push_back(i);
    }
    return chosen;
}

}  // namespace nubo
