// The board grids and the connection finder.
#include "board/NuboMap.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/Log.h"

// The finder proper. It answers yes or no and keeps nothing but the cell of the two-corner walk it
// stopped at: the points of a path are worked out once, after it is found (cornerOf), so the inner
// loops store nothing and everything they need stays in registers.
namespace {

template <bool Trace>
class Finder {
public:
    Finder(const int* blocking, const unsigned char* open, int width, int height)
        : blocking_(blocking), open_(open), width_(width), height_(height) {}

    bool passable(int x, int y) const {
        if constexpr (Trace) {
            return check_notcolision_nubo(blocking_[x * height_ + y]);
        } else {
            return open_[x * height_ + y] != 0;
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
    bool straight(MapPosition a, MapPosition b) const {
        return (a.y == b.y && rowClear(a.y, a.x, b.x)) || (a.x == b.x && columnClear(a.x, a.y, b.y));
    }
    // One corner; aligned pairs are the straight tests' business. The corner on the upper cell's row
    // is tried first.
    [[gnu::always_inline]] bool corner(int ax, int ay, int bx, int by) const {
        if (ax == bx || ay == by) return false;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (passable(bx, ay) && rowClear(ay, ax, bx) && columnClear(bx, by, ay)) return true;
        return passable(ax, by) && columnClear(ax, ay, by) && rowClear(by, bx, ax);
    }
    // Which corner joins a and b, when corner(a, b) holds.
    MapPosition cornerOf(MapPosition a, MapPosition b) const {
        if (a.y > b.y) std::swap(a, b);
        if (passable(b.x, a.y) && rowClear(a.y, a.x, b.x) && columnClear(b.x, b.y, a.y)) return {b.x, a.y};
        return {a.x, b.y};
    }
    // Two corners: right, left, down, up from a, so a pair in one row is joined below it before above
    // it. Gives the cell in line with a that joins b with one corner. Each walk stops at the grid's
    // edge, so no cell needs a bounds test of its own.
    [[gnu::always_inline]] std::optional<MapPosition> twoCorners(MapPosition a, MapPosition b) const {
        for (int x = a.x + 1; x < width_ && passable(x, a.y); ++x)
            if (corner(x, a.y, b.x, b.y)) return MapPosition{x, a.y};
        for (int x = a.x - 1; x >= 0 && passable(x, a.y); --x)
            if (corner(x, a.y, b.x, b.y)) return MapPosition{x, a.y};
        for (int y = a.y + 1; y < height_ && passable(a.x, y); ++y)
            if (corner(a.x, y, b.x, b.y)) return MapPosition{a.x, y};
        for (int y = a.y - 1; y >= 0 && passable(a.x, y); --y)
            if (corner(a.x, y, b.x, b.y)) return MapPosition{a.x, y};
        return std::nullopt;
    }
    bool joins(MapPosition a, MapPosition b) const {
        return straight(a, b) || corner(a.x, a.y, b.x, b.y) || twoCorners(a, b).has_value();
    }

private:
    const int* blocking_;
    const unsigned char* open_;
    int width_;
    int height_;
};

}  // namespace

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

template <bool Trace>
auto NuboMap::finder() const {
    return Finder<Trace>(collisionGrid_.data(), open_.data(), width_, height_);
}

bool NuboMap::tracing() { return engine::isLogged(engine::LogLevel::Trace); }

template <bool Trace>
bool NuboMap::joinAndRecord(MapPosition a, MapPosition b) {
    const Finder<Trace> find = finder<Trace>();  // a local copy: the record's stores cannot alias it
    // The points of a path already found are worked out without the trace, which shows the search.
    const Finder<false> plain = finder<false>();
    if (find.straight(a, b)) {
        pathKind_ = 2;
    } else if (find.corner(a.x, a.y, b.x, b.y)) {
        pathKind_ = 3;
        pathPoints_[pathCount_++] = plain.cornerOf(a, b);
    } else if (const std::optional<MapPosition> inLine = find.twoCorners(a, b)) {
        pathKind_ = 4;
        pathPoints_[pathCount_++] = *inLine;
        pathPoints_[pathCount_++] = plain.cornerOf(*inLine, b);
    } else {
        return false;
    }
    pathPoints_[pathCount_] = b;
    return true;
}

bool NuboMap::testGeneral(const MapPosition& first, const MapPosition& second) {
    const MapPosition a = first;  // copies: either may be a point of the record rewritten below
    const MapPosition b = second;
    resetPath(a);
    if (!contains(a) || !contains(b)) [[unlikely]] return refuseOutside(a, b, "testGeneral");
    if (typeGrid_[index(a.x, a.y)] != typeGrid_[index(b.x, b.y)]) return false;
    return tracing() ? joinAndRecord<true>(a, b) : joinAndRecord<false>(a, b);
}

template <class Search>
decltype(auto) NuboMap::withFinder(Search&& search) const {
    return tracing() ? search(finder<true>()) : search(finder<false>());
}

bool NuboMap::joinsInside(const MapPosition& first, const MapPosition& second) const {
    return withFinder([&](auto f) { return f.joins(first, second); });
}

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
