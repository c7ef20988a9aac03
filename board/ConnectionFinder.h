// The connection finder proper, on a board's grids: whether two cells join by at most three straight
// segments over passable cells. It answers yes or no and keeps nothing but the cell of the two-corner
// walk it stopped at; the points of a path are worked out once, after it is found (cornerOf), so the
// inner loops store nothing and everything they need stays in registers.
//
// It lives in a header so that NuboMap's tests compile into their callers: a call per pair into
// another file, and the registers it saves, cost as much as a short search.
#pragma once

#include <optional>
#include <utility>

#include "board/MapPosition.h"

// Whether a path may cross a cell with this blocking value (0 or 2). Writes a trace line to the engine
// log only while the log shows trace lines: the move search calls it thousands of times.
bool check_notcolision_nubo(int value);
// The same test without the trace, for the finder's inner loops.
inline bool isPassableValue(int value) { return (value | 2) == 2; }

// Cells are column-major ([x * height + y]) and every position given is inside the grid. Trace: the
// traced passability test of the verbose log, a separate copy so the plain one has no branch for it.
template <bool Trace>
class ConnectionFinder {
public:
    // blocking: the blocking values; open: 1 where that value is passable, else 0.
    ConnectionFinder(const int* blocking, const unsigned char* open, int width, int height)
        : blocking_(blocking), open_(open), width_(width), height_(height) {}

    bool passable(int x, int y) const {
        if constexpr (Trace) {
            return check_notcolision_nubo(blocking_[x * height_ + y]);
        } else {
            return open_[x * height_ + y] != 0;
        }
    }
    // The cells strictly between the two ends are passable.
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
    // twoCorners for a pair that straight and corner have refused, the finder's own order. Then the only
    // way on from a cell c on a's row is down or up c's column to b's row, and from a cell on a's
    // column along its row to b's column: the other corner would make a path that joins a and b with
    // at most one corner, through cells the walk has already found passable. So each step tests
    // one corner, and a pair in one row (or column) needs no walk along it.
    [[gnu::always_inline]] std::optional<MapPosition> twoCornersAfterOne(MapPosition a, MapPosition b) const {
        if (a.y != b.y) {
            for (int x = a.x + 1; x < width_ && passable(x, a.y); ++x)
                if (columnFirst(x, a, b)) return MapPosition{x, a.y};
            for (int x = a.x - 1; x >= 0 && passable(x, a.y); --x)
                if (columnFirst(x, a, b)) return MapPosition{x, a.y};
        }
        if (a.x != b.x) {
            for (int y = a.y + 1; y < height_ && passable(a.x, y); ++y)
                if (rowFirst(y, a, b)) return MapPosition{a.x, y};
            for (int y = a.y - 1; y >= 0 && passable(a.x, y); --y)
                if (rowFirst(y, a, b)) return MapPosition{a.x, y};
        }
        return std::nullopt;
    }
    // The corner after the cell twoCornersAfterOne gave.
    static MapPosition secondCorner(MapPosition a, MapPosition inLine, MapPosition b) {
        return inLine.y == a.y ? MapPosition{inLine.x, b.y} : MapPosition{b.x, inLine.y};
    }
    [[gnu::always_inline]] bool joins(MapPosition a, MapPosition b) const {
        return straight(a, b) || corner(a.x, a.y, b.x, b.y) || twoCornersAfterOne(a, b).has_value();
    }

private:
    // From (x, a.y) along column x to b's row, then along that row to b.
    bool columnFirst(int x, MapPosition a, MapPosition b) const {
        return x != b.x && passable(x, b.y) && columnClear(x, a.y, b.y) && rowClear(b.y, x, b.x);
    }
    // From (a.x, y) along row y to b's column, then down or up that column to b.
    bool rowFirst(int y, MapPosition a, MapPosition b) const {
        return y != b.y && passable(b.x, y) && rowClear(y, a.x, b.x) && columnClear(b.x, y, b.y);
    }

    const int* blocking_;
    const unsigned char* open_;
    int width_;
    int height_;
};
