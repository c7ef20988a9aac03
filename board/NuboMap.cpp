// The board grids and the connection finder.
#include "board/NuboMap.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

// Edits the board's three parallel grids (kind, blocking value, passable flag) and answers
// questions about single path shapes on them. Each edit checks its cells first and then changes
// all three grids together, so the flags stay in step with the blocking values. The shape tests
// pick the traced or plain finder once per call and do not compare kinds; testGeneral and canJoin
// do that before searching. Corners go into a four-slot path record that testGeneral resets, while
// testDiagonal and TestThree append to whatever it already holds.
bool check_notcolision_nubo(int value) {
    if (engine::isLogged(engine::LogLevel::Trace)) engine::logTrace("OLD TYPE new type %d %d  %d", value, value | 2, 2);
    return isPassableValue(value);
}

void NuboMap::initMap(int width, int height) {
    // One bad dimension zeroes both, so contains() then refuses every cell and no grid is ever
    // indexed.
    if (width <= 0 || height <= 0) {
        engine::log("NuboMap: refusing grid size %d x %d", width, height);
        width = 0;
        height = 0;
    }
    width_ = width;
    height_ = height;
    // Widened before multiplying, so the product is not computed in int.
    const auto cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    typeGrid_.assign(cells, 0);
    collisionGrid_.assign(cells, 0);
    // A blocking value of 0 is passable, so every flag starts at 1.
    open_.assign(cells, 1);
}

void NuboMap::addNubo(int kind, int x, int y, int blocking) {
    if (!contains(x, y)) {
        engine::log("NuboMap: addNubo outside the grid at %d, %d", x, y);
        return;
    }
    typeGrid_[index(x, y)] = kind;
    collisionGrid_[index(x, y)] = blocking;
    open_[index(x, y)] = isPassableValue(blocking) ? 1 : 0;
}

void NuboMap::removeNubo(int x, int y) {
    if (!contains(x, y)) {
        engine::log("NuboMap: removeNubo outside the grid at %d, %d", x, y);
        return;
    }
    typeGrid_[index(x, y)] = 0;
    collisionGrid_[index(x, y)] = 0;
    open_[index(x, y)] = 1;
}

void NuboMap::swapNubo(int x1, int y1, int x2, int y2) {
    if (!contains(x1, y1) || !contains(x2, y2)) {
        engine::log("NuboMap: swapNubo outside the grid at %d, %d and %d, %d", x1, y1, x2, y2);
        return;
    }
    std::swap(typeGrid_[index(x1, y1)], typeGrid_[index(x2, y2)]);
    std::swap(collisionGrid_[index(x1, y1)], collisionGrid_[index(x2, y2)]);
    std::swap(open_[index(x1, y1)], open_[index(x2, y2)]);
}

int NuboMap::typeGrid(int x, int y) const { return contains(x, y) ? typeGrid_[index(x, y)] : 0; }

int NuboMap::collisionGrid(int x, int y) const {
    return contains(x, y) ? collisionGrid_[index(x, y)] : 0;
}

bool NuboMap::joinAndRecordTraced(MapPosition a, MapPosition b) { return joinAndRecord<true>(a, b); }

bool NuboMap::joinsTraced(MapPosition a, MapPosition b) const { return finder<true>().joins(a, b); }

bool NuboMap::testHorizontal(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    if (!checkInside(a, b, "testHorizontal") || a.y != b.y) return false;
    return withFinder([&](auto f) { return f.rowClear(a.y, a.x, b.x); });
}

bool NuboMap::testVertical(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    if (!checkInside(a, b, "testVertical") || a.x != b.x) return false;
    return withFinder([&](auto f) { return f.columnClear(a.x, a.y, b.y); });
}

bool NuboMap::testDiagonal(const MapPosition& a, const MapPosition& b, bool record) {
    if (!checkInside(a, b, "testDiagonal")) return false;
    const bool joined = withFinder([&](auto f) { return f.corner(a.x, a.y, b.x, b.y); });
    // A failed test leaves the record untouched.
    if (joined && record) appendPathPoint(finder<false>().cornerOf(a, b));
    return joined;
}

bool NuboMap::TestThree(const MapPosition& a, const MapPosition& b, bool record) {
    if (!checkInside(a, b, "TestThree")) return false;
    const auto inLine = withFinder([&](auto f) { return f.twoCorners(a, b); });
    if (!inLine) return false;
    // The corner is recorded whatever record says; with record the cell in line with a goes in
    // before it, so the points read from a to b.
    if (appendPathPoint(finder<false>().cornerOf(*inLine, b)) && record && appendPathPoint(*inLine)) {
        // With only the first tile recorded, the corner lands in slot 1 and the in-line cell in
        // slot 2, and the swap puts them in walking order. If the second append is refused,
        // nothing is swapped and the corner stays last.
        swapResultData(pathCount_ - 2, pathCount_ - 1);
    }
    return true;
}

void NuboMap::swapResultData(int i, int j) {
    // The bound is the array's capacity, not pathCount_, so slots beyond the current path can be
    // swapped too.
    if (i < 0 || i >= kMaxPathPoints || j < 0 || j >= kMaxPathPoints) {
        engine::log("NuboMap: swapResultData outside the path record: %d, %d", i, j);
        return;
    }
    std::swap(pathPoints_[i], pathPoints_[j]);
}

bool NuboMap::appendPathPoint(const MapPosition& p) {
    // With four slots, counts 0 to 2 accept a point and 3 refuses it, leaving slot 3 for the end
    // tile.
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
