// The logical board (NuboMap; the node that shows it is MapNubo): tile kinds and blocking values per
// cell, and the finder that decides whether two tiles join by at most three straight segments over
// passable cells.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "board/ConnectionFinder.h"
#include "board/MapPosition.h"
#include "engine/Log.h"

// The grids are one cell larger than the dealt area on every side, so an empty ring one cell wide
// surrounds the tiles; paths may use the ring but never leave the grid.
//
// Every operation works on the grids in place and allocates nothing, except initMap. Edits and
// tests given a cell outside the grid are refused with a log line (tests then give false); reads
// outside the grid give an empty cell.
class NuboMap {
public:
    static constexpr int kMaxPathPoints = 4;

    NuboMap() = default;
    virtual ~NuboMap() = default;
    NuboMap(const NuboMap&) = default;
    NuboMap& operator=(const NuboMap&) = default;
    NuboMap(NuboMap&&) = default;
    NuboMap& operator=(NuboMap&&) = default;

    // Sizes both grids (ring included) with every cell 0. A non-positive size leaves an empty grid.
    void initMap(int width, int height);

    void addNubo(int kind, int x, int y, int blocking);
    void removeNubo(int x, int y);
    // Exchanges kind and blocking value of the two cells.
    void swapNubo(int x1, int y1, int x2, int y2);

    // Whether the two tiles have the same kind and can be joined. Always rewrites the path record; on
    // success it holds the path from first to second. Only first is walked from, so the path found
    // (never whether one exists) depends on the order.
    bool testGeneral(const MapPosition& first, const MapPosition& second) {
        const MapPosition a = first;  // copies: either may be a point of the record rewritten below
        const MapPosition b = second;
        resetPath(a);
        if (!contains(a) || !contains(b)) [[unlikely]] return refuseOutside(a, b, "testGeneral");
        if (typeGrid_[index(a.x, a.y)] != typeGrid_[index(b.x, b.y)]) return false;
        if (tracing()) [[unlikely]] return joinAndRecordTraced(a, b);
        return joinAndRecord<false>(a, b);
    }
    // The same answer as testGeneral without touching the path record, for searches that only need
    // to know whether some pair joins.
    bool canJoin(const MapPosition& first, const MapPosition& second) const {
        if (!contains(first) || !contains(second)) [[unlikely]] return refuseOutside(first, second, "canJoin");
        if (typeGrid_[index(first.x, first.y)] != typeGrid_[index(second.x, second.y)]) return false;
        if (tracing()) [[unlikely]] return joinsTraced(first, second);
        return finder<false>().joins(first, second);
    }

    // Straight joins; record is accepted for symmetry with the other tests and ignored.
    bool testHorizontal(const MapPosition& a, const MapPosition& b, bool record);
    bool testVertical(const MapPosition& a, const MapPosition& b, bool record);
    // Join with exactly one corner (aligned pairs are refused); with record, appends the corner.
    bool testDiagonal(const MapPosition& a, const MapPosition& b, bool record);
    // Join with two corners found by walking out from a; appends the corner, and with record also
    // the cell in line with a just before it.
    bool TestThree(const MapPosition& a, const MapPosition& b, bool record);
    void swapResultData(int i, int j);

    // 1 none, 2 straight, 3 one corner, 4 two corners.
    int pathKind() const { return pathKind_; }
    // Turning points from the first tile to the second: pathPoints()[0 .. pathCount()].
    const std::array<MapPosition, kMaxPathPoints>& pathPoints() const { return pathPoints_; }
    // Segments of the last path (1 to 3).
    int pathCount() const { return pathCount_; }

    // Kind and blocking value at (x, y); cells outside the grid read as empty (0).
    int typeGrid(int x, int y) const;
    int collisionGrid(int x, int y) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool contains(int x, int y) const {
        // One unsigned compare per axis also refuses negative coordinates.
        return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height_);
    }
    bool contains(const MapPosition& p) const { return contains(p.x, p.y); }
    // Column-major, as [x][y]: a column is contiguous.
    int index(int x, int y) const { return x * height_ + y; }
    // The finder on this board's grids, traced or plain.
    template <bool Trace>
    ConnectionFinder<Trace> finder() const {
        return ConnectionFinder<Trace>(collisionGrid_.data(), open_.data(), width_, height_);
    }
    // Whether the log shows trace lines now: read once per public call, never per cell.
    static bool tracing() { return engine::isLogged(engine::LogLevel::Trace); }
    // Runs `search` on the traced or the plain finder, as the log level says now.
    template <class Search>
    decltype(auto) withFinder(Search&& search) const {
        return tracing() ? search(finder<true>()) : search(finder<false>());
    }

    // The search and the record, for two tiles of one kind inside the grid; the record starts reset.
    // Defined here, so the plain search compiles into the caller.
    template <bool Trace>
    [[gnu::always_inline]] bool joinAndRecord(MapPosition a, MapPosition b) {
        const ConnectionFinder<Trace> find = finder<Trace>();  // a local copy: the record's stores cannot alias it
        // The points of a path already found are worked out without the trace, which shows the search.
        const ConnectionFinder<false> plain = finder<false>();
        if (find.straight(a, b)) {
            pathKind_ = 2;
        } else if (find.corner(a.x, a.y, b.x, b.y)) {
            pathKind_ = 3;
            pathPoints_[pathCount_++] = plain.cornerOf(a, b);
        } else if (const std::optional<MapPosition> inLine = find.twoCornersAfterOne(a, b)) {
            pathKind_ = 4;
            pathPoints_[pathCount_++] = *inLine;
            pathPoints_[pathCount_++] = ConnectionFinder<false>::secondCorner(a, *inLine, b);
        } else {
            return false;
        }
        pathPoints_[pathCount_] = b;
        return true;
    }
    // The traced copies, out of line: they run only while the log shows trace lines.
    [[gnu::cold]] bool joinAndRecordTraced(MapPosition a, MapPosition b);
    [[gnu::cold]] bool joinsTraced(MapPosition a, MapPosition b) const;

    void resetPath(const MapPosition& first) {
        pathKind_ = 1;
        pathPoints_[0] = first;
        pathCount_ = 1;
    }
    // Keeps the last slot free for the second tile, so the record never grows past three segments.
    bool appendPathPoint(const MapPosition& p);
    bool checkInside(const MapPosition& a, const MapPosition& b, const char* operation) const {
        return (contains(a) && contains(b)) || refuseOutside(a, b, operation);
    }
    // Logs the refusal; always false.
    bool refuseOutside(const MapPosition& a, const MapPosition& b, const char* operation) const;

    int pathKind_ = 0;
    std::array<MapPosition, kMaxPathPoints> pathPoints_{};
    int pathCount_ = 0;
    std::vector<int> typeGrid_;
    std::vector<int> collisionGrid_;
    // 1 where collisionGrid_ is passable, else 0: the plain finder's whole per-cell test is one load.
    std::vector<unsigned char> open_;
    int width_ = 0;
    int height_ = 0;
};
