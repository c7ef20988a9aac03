// The board grids and the connection finder.
#include "board/NuboMap.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

// The finder proper over a copy of the grid's shape: the cells pointer and sizes live in registers, and
// no write through a path-record reference can make the compiler read them again. Trace: the traced
// passability test of the verbose log, a separate copy so the plain one carries no branch for it.
template <bool Trace>
class NuboMap::Finder {
public:
    Finder(const int* blocking, int width, int height) : blocking_(blocking), width_(width), height_(height) {}

    bool passable(int x, int y) const {
        const int value = blocking_[x * height_ + y];
        if constexpr (Trace) {
            return check_notcolision_nubo(value);
        } else {
            return isPassableValue(value);
        }
    }
    bool rowClear(int y, int x1, int x2) const {
        if (x1 > x2) std::swap(x1, x2);
        for (int x = x1 + 1; x < x2; ++x)
            if (!passable(x, y)) return false;
        return true;
    }
    bool columnClear(int x, int y1, int y2) const {
        if (y1 > y2) std::swap(y1, y2);
        for (int y = y1 + 1; y < y2; ++y)
            if (!passable(x, y)) return false;
        return true;
    }
    // One corner; aligned pairs are the straight tests' business.
    bool corner(MapPosition a, MapPosition b, MapPosition& at) const { return corner(a.x, a.y, b.x, b.y, at); }
    // Two corners: right, left, down, up from a, so a pair in one row is joined below it before above
    // it. Each walk stops at the grid's edge, so no cell needs a bounds test of its own.
    bool twoCorners(MapPosition a, MapPosition b, MapPosition& inLine, MapPosition& at) const {
        for (int x = a.x + 1; x < width_ && passable(x, a.y); ++x)
            if (corner(x, a.y, b.x, b.y, at)) return found({x, a.y}, inLine);
        for (int x = a.x - 1; x >= 0 && passable(x, a.y); --x)
            if (corner(x, a.y, b.x, b.y, at)) return found({x, a.y}, inLine);
        for (int y = a.y + 1; y < height_ && passable(a.x, y); ++y)
            if (corner(a.x, y, b.x, b.y, at)) return found({a.x, y}, inLine);
        for (int y = a.y - 1; y >= 0 && passable(a.x, y); --y)
            if (corner(a.x, y, b.x, b.y, at)) return found({a.x, y}, inLine);
        return false;
    }

private:
    // On plain coordinates, so the walks above keep everything in registers; the upper cell goes first.
    bool corner(int ax, int ay, int bx, int by, MapPosition& at) const {
        if (ax == bx || ay == by) return false;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (passable(bx, ay) && rowClear(ay, ax, bx) && columnClear(bx, by, ay)) {
            at = {bx, ay};
            return true;
        }
        if (passable(ax, by) && columnClear(ax, ay, by) && rowClear(by, bx, ax)) {
            at = {ax, by};
            return true;
        }
        return false;
    }
    static bool found(MapPosition m, MapPosition& inLine) {
        inLine = m;
        return true;
    }

    const int* blocking_;
    int width_;
    int height_;
};

bool check_notcolision_nubo(int value) {
    if (engine::isLogged(engine::LogLevel::Trace)) engine::logTrace("OLD TYPE new type %d %d  %d", value, value | 2, 2);
    return isPassableValue(value);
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

bool NuboMap::testInside(const MapPosition& first, const MapPosition& second) {
    const MapPosition a = first;  // copies: either may be a point of the record rewritten below
    const MapPosition b = second;
    if (!contains(a) || !contains(b)) [[unlikely]] {
        resetPath(a);
        return refuseOutside(a, b, "testGeneral");
    }
    std::array<MapPosition, kMaxPathPoints> points;
    int count = 1;
    const int kind = typeGrid_[index(a.x, a.y)] == typeGrid_[index(b.x, b.y)] ? joinMatching(a, b, points, count) : 1;
    if (kind == 1) {
        resetPath(a);
        return false;
    }
    pathKind_ = kind;
    pathCount_ = count;
    pathPoints_[0] = a;
    for (int i = 1; i < count; ++i) pathPoints_[i] = points[i];
    pathPoints_[count] = b;
    return true;
}

int NuboMap::joinMatching(MapPosition a, MapPosition b, std::array<MapPosition, kMaxPathPoints>& points,
                          int& count) const {
    trace_ = engine::isLogged(engine::LogLevel::Trace);
    return trace_ ? joinWith(finder<true>(), a, b, points, count) : joinWith(finder<false>(), a, b, points, count);
}

template <typename F>
int NuboMap::joinWith(const F& find, MapPosition a, MapPosition b, std::array<MapPosition, kMaxPathPoints>& points,
                      int& count) {
    if ((a.y == b.y && find.rowClear(a.y, a.x, b.x)) || (a.x == b.x && find.columnClear(a.x, a.y, b.y))) return 2;
    if (find.corner(a, b, points[1])) {
        count = 2;
        return 3;
    }
    if (find.twoCorners(a, b, points[1], points[2])) {
        count = 3;
        return 4;
    }
    return 1;
}

bool NuboMap::testHorizontal(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    trace_ = engine::isLogged(engine::LogLevel::Trace);
    return checkInside(a, b, "testHorizontal") && rowClear(a, b);
}

bool NuboMap::testVertical(const MapPosition& a, const MapPosition& b, bool /*record*/) {
    trace_ = engine::isLogged(engine::LogLevel::Trace);
    return checkInside(a, b, "testVertical") && columnClear(a, b);
}

bool NuboMap::testDiagonal(const MapPosition& a, const MapPosition& b, bool record) {
    MapPosition corner;
    trace_ = engine::isLogged(engine::LogLevel::Trace);
    if (!checkInside(a, b, "testDiagonal") || !findCorner(a, b, corner)) return false;
    if (record) appendPathPoint(corner);
    return true;
}

bool NuboMap::TestThree(const MapPosition& a, const MapPosition& b, bool record) {
    MapPosition inLine;
    MapPosition corner;
    trace_ = engine::isLogged(engine::LogLevel::Trace);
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

template <bool Trace>
NuboMap::Finder<Trace> NuboMap::finder() const {
    return Finder<Trace>(collisionGrid_.data(), width_, height_);
}

bool NuboMap::rowClear(const MapPosition& a, const MapPosition& b) const {
    if (a.y != b.y) return false;
    return trace_ ? finder<true>().rowClear(a.y, a.x, b.x) : finder<false>().rowClear(a.y, a.x, b.x);
}

bool NuboMap::columnClear(const MapPosition& a, const MapPosition& b) const {
    if (a.x != b.x) return false;
    return trace_ ? finder<true>().columnClear(a.x, a.y, b.y) : finder<false>().columnClear(a.x, a.y, b.y);
}

bool NuboMap::findCorner(const MapPosition& a, const MapPosition& b, MapPosition& corner) const {
    return trace_ ? finder<true>().corner(a, b, corner) : finder<false>().corner(a, b, corner);
}

bool NuboMap::findTwoCorners(const MapPosition& a, const MapPosition& b, MapPosition& inLine,
                             MapPosition& corner) const {
    return trace_ ? finder<true>().twoCorners(a, b, inLine, corner) : finder<false>().twoCorners(a, b, inLine, corner);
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
