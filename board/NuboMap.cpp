// The board grids and the connection finder.
#include "board/NuboMap.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

bool check_notcolision_nubo(int value) {
    if (engine::isLogged(engine::LogLevel::Trace)) engine::logTrace("OLD TYPE new type %d %d  %d", value, value | 2, 2);
    return (value | 2) == 2;
}

void NuboMap::initMap(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine::log("NuboMap: refusing grid size %d x %d", width, height);
        width = 0;
        height = 0;
    }
    width_ = width;
    height_ = height;
    const auto cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    typeGrid_.assign(cells, 0);
    collisionGrid_.assign(cells, 0);
}

void NuboMap::addNubo(int kind, int x, int y, int blocking) {
    if (!contains(x, y)) {
        engine::log("NuboMap: addNubo outside the grid at %d, %d", x, y);
        return;
    }
    typeGrid_[index(x, y)] = kind;
    collisionGrid_[index(x, y)] = blocking;
}

void NuboMap::removeNubo(int x, int y) {
    if (!contains(x, y)) {
        engine::log("NuboMap: removeNubo outside the grid at %d, %d", x, y);
        return;
    }
    typeGrid_[index(x, y)] = 0;
    collisionGrid_[index(x, y)] = 0;
}

void NuboMap::swapNubo(int x1, int y1, int x2, int y2) {
    if (!contains(x1, y1) || !contains(x2, y2)) {
        engine::log("NuboMap: swapNubo outside the grid at %d, %d and %d, %d", x1, y1, x2, y2);
        return;
    }
    std::swap(typeGrid_[index(x1, y1)], typeGrid_[index(x2, y2)]);
    std::swap(collisionGrid_[index(x1, y1)], collisionGrid_[index(x2, y2)]);
}

int NuboMap::typeGrid(int x, int y) const { return contains(x, y) ? typeGrid_[index(x, y)] : 0; }

int NuboMap::collisionGrid(int x, int y) const {
    return contains(x, y) ? collisionGrid_[index(x, y)] : 0;
}

bool NuboMap::joinMatching(const MapPosition& first, const MapPosition& second) {
    int kind;
    MapPosition inLine;
    MapPosition corner;
    if (rowClear(first, second) || columnClear(first, second)) {
        kind = 2;
    } else if (findCorner(first, second, corner)) {
        appendPathPoint(corner);
        kind = 3;
    } else if (findTwoCorners(first, second, inLine, corner)) {
        appendPathPoint(inLine);
        appendPathPoint(corner);
        kind = 4;
    } else {
        return false;
    }
    pathKind_ = kind;
    pathPoints_[pathCount_] = second;
    return true;
}

bool NuboMap::testHorizontal(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    return checkInside(a, b, "testHorizontal") && rowClear(a, b);
}

bool NuboMap::testVertical(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    return checkInside(a, b, "testVertical") && columnClear(a, b);
}

bool NuboMap::testDiagonal(const MapPosition& a, const MapPosition& b, bool record) {
    MapPosition corner;
    if (!checkInside(a, b, "testDiagonal") || !findCorner(a, b, corner)) return false;
    if (record) appendPathPoint(corner);
    return true;
}

bool NuboMap::TestThree(const MapPosition& a, const MapPosition& b, bool record) {
    MapPosition inLine;
    MapPosition corner;
    if (!checkInside(a, b, "TestThree") || !findTwoCorners(a, b, inLine, corner)) return false;
    // The corner is recorded whatever record says; with record the cell in line with a goes in
    // before it, so the points read from a to b.
    if (appendPathPoint(corner) && record && appendPathPoint(inLine)) {
        swapResultData(pathCount_ - 2, pathCount_ - 1);
    }
    return true;
}

void NuboMap::swapResultData(int i, int j) {
    if (i < 0 || i >= kMaxPathPoints || j < 0 || j >= kMaxPathPoints) {
        engine::log("NuboMap: swapResultData outside the path record: %d, %d", i, j);
        return;
    }
    std::swap(pathPoints_[i], pathPoints_[j]);
}

bool NuboMap::rowClear(const MapPosition& a, const MapPosition& b) const {
    if (a.y != b.y) return false;
    const auto [lo, hi] = std::minmax(a.x, b.x);
    for (int x = lo + 1; x < hi; ++x) {
        if (!passable(x, a.y)) return false;
    }
    return true;
}

bool NuboMap::columnClear(const MapPosition& a, const MapPosition& b) const {
    if (a.x != b.x) return false;
    const auto [lo, hi] = std::minmax(a.y, b.y);
    for (int y = lo + 1; y < hi; ++y) {
        if (!passable(a.x, y)) return false;
    }
    return true;
}

bool NuboMap::findCorner(const MapPosition& a, const MapPosition& b, MapPosition& corner) const {
    if (a.x == b.x || a.y == b.y) return false;  // aligned pairs are the straight tests' business
    const MapPosition& upper = a.y < b.y ? a : b;
    const MapPosition& lower = a.y < b.y ? b : a;

    const MapPosition acrossFirst{lower.x, upper.y};
    if (passable(acrossFirst) && rowClear(upper, acrossFirst) && columnClear(lower, acrossFirst)) {
        corner = acrossFirst;
        return true;
    }
    const MapPosition downFirst{upper.x, lower.y};
    if (passable(downFirst) && columnClear(upper, downFirst) && rowClear(lower, downFirst)) {
        corner = downFirst;
        return true;
    }
    return false;
}

bool NuboMap::findTwoCorners(const MapPosition& a, const MapPosition& b, MapPosition& inLine,
                             MapPosition& corner) const {
    // Right, left, down, up: a pair in one row is joined below it before above it.
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
        MapPosition m{a.x + step[0], a.y + step[1]};
        while (contains(m) && passable(m)) {
            if (findCorner(m, b, corner)) {
                inLine = m;
                return true;
            }
            m.x += step[0];
            m.y += step[1];
        }
    }
    return false;
}

bool NuboMap::appendPathPoint(const MapPosition& p) {
    if (pathCount_ < 0 || pathCount_ >= kMaxPathPoints - 1) {
        engine::log("NuboMap: path record full (%d segments); point %d, %d dropped", pathCount_, p.x, p.y);
        return false;
    }
    pathPoints_[pathCount_] = p;
    ++pathCount_;
    return true;
}

bool NuboMap::refuseOutside(const MapPosition& a, const MapPosition& b, const char* operation) const {
    engine::log("NuboMap: %s outside the grid at %d, %d and %d, %d", operation, a.x, a.y, b.x, b.y);
    return false;
}
