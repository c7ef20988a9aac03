// The connection finder beside two other ways of deciding the same rule, in one run: NuboMap's
// testGeneral, the most direct version we can write (plain loops over the grid, no refusal paths), and a
// breadth-first search over (cell, direction) states counting turns. All three answer every pair of the
// same boards; the run first checks that they agree. The move search over a full 14 x 8 board follows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "board/NuboMap.h"

namespace {

constexpr int kColumns = 14;
constexpr int kRows = 8;
constexpr int kKinds = 30;
constexpr int kBoards = 16;

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<int> kind;      // [x * height + y]
    std::vector<int> blocking;  // [x * height + y]
    int at(const std::vector<int>& g, int x, int y) const { return g[static_cast<size_t>(x * height + y)]; }
    bool open(int x, int y) const { return (at(blocking, x, y) | 2) == 2; }
};

// The rule written as plainly as possible: straight, one corner, two corners by walking out from a.
class DirectFinder {
public:
    explicit DirectFinder(const Grid& g) : g_(g) {}

    bool join(int ax, int ay, int bx, int by) const {
        if (g_.at(g_.kind, ax, ay) != g_.at(g_.kind, bx, by)) return false;
        if (straight(ax, ay, bx, by)) return true;
        if (corner(ax, ay, bx, by)) return true;
        for (int x = ax + 1; x < g_.width && g_.open(x, ay); ++x)
            if (corner(x, ay, bx, by)) return true;
        for (int x = ax - 1; x >= 0 && g_.open(x, ay); --x)
            if (corner(x, ay, bx, by)) return true;
        for (int y = ay + 1; y < g_.height && g_.open(ax, y); ++y)
            if (corner(ax, y, bx, by)) return true;
        for (int y = ay - 1; y >= 0 && g_.open(ax, y); --y)
            if (corner(ax, y, bx, by)) return true;
        return false;
    }

private:
    bool row(int y, int x1, int x2) const {
        if (x1 > x2) std::swap(x1, x2);
        for (int x = x1 + 1; x < x2; ++x)
            if (!g_.open(x, y)) return false;
        return true;
    }
    bool column(int x, int y1, int y2) const {
        if (y1 > y2) std::swap(y1, y2);
        for (int y = y1 + 1; y < y2; ++y)
            if (!g_.open(x, y)) return false;
        return true;
    }
    bool straight(int ax, int ay, int bx, int by) const {
        return (ay == by && row(ay, ax, bx)) || (ax == bx && column(ax, ay, by));
    }
    bool corner(int ax, int ay, int bx, int by) const {
        if (ax == bx || ay == by) return false;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (g_.open(bx, ay) && row(ay, ax, bx) && column(bx, by, ay)) return true;
        return g_.open(ax, by) && column(ax, ay, by) && row(by, bx, ax);
    }
    const Grid& g_;
};

// Fewest turns from a to b over open cells (end cells excepted), searched breadth first over
// (cell, direction) with 0-1 weights: going on costs nothing, turning costs one.
class BfsFinder {
public:
    explicit BfsFinder(const Grid& g) : g_(g), turns_(static_cast<size_t>(g.width * g.height * 4)) {}

    bool join(int ax, int ay, int bx, int by) {
        if (g_.at(g_.kind, ax, ay) != g_.at(g_.kind, bx, by)) return false;
        static constexpr int kDx[4] = {1, -1, 0, 0};
        static constexpr int kDy[4] = {0, 0, 1, -1};
        std::fill(turns_.begin(), turns_.end(), 99);
        std::deque<std::array<int, 4>> queue;  // x, y, direction, turns
        for (int d = 0; d < 4; ++d) queue.push_back({ax, ay, d, 0});
        for (int d = 0; d < 4; ++d) turns_[slot(ax, ay, d)] = 0;
        while (!queue.empty()) {
            const auto [x, y, d, t] = queue.front();
            queue.pop_front();
            if (t > turns_[slot(x, y, d)]) continue;
            for (int nd = 0; nd < 4; ++nd) {
                const int nt = t + (nd == d ? 0 : 1);
                if (nt > 2) continue;
                const int nx = x + kDx[nd];
                const int ny = y + kDy[nd];
                if (nx < 0 || ny < 0 || nx >= g_.width || ny >= g_.height) continue;
                if (nx == bx && ny == by) return true;
                if (!g_.open(nx, ny) || nt >= turns_[slot(nx, ny, nd)]) continue;
                turns_[slot(nx, ny, nd)] = nt;
                if (nt == t) {
                    queue.push_front({nx, ny, nd, nt});
                } else {
                    queue.push_back({nx, ny, nd, nt});
                }
            }
        }
        return false;
    }

private:
    size_t slot(int x, int y, int d) const { return static_cast<size_t>((x * g_.height + y) * 4 + d); }
    const Grid& g_;
    std::vector<int> turns_;
};

struct Board {
    NuboMap map;
    Grid grid;
    std::vector<MapPosition> tiles;  // list order: column by column
    // Every pair i < j of tiles of one kind, listed once before timing: the timed loops then cost the
    // same whatever the finder, whether or not the compiler can see into it.
    std::vector<std::pair<MapPosition, MapPosition>> matching;
};

// `filled` cells of the 14 x 8 dealt area hold tiles dealt in pairs of random kinds.
Board randomBoard(std::mt19937& rng, int filled) {
    std::vector<MapPosition> cells;
    for (int x = 1; x <= kColumns; ++x)
        for (int y = 1; y <= kRows; ++y) cells.push_back({x, y});
    std::shuffle(cells.begin(), cells.end(), rng);
    std::uniform_int_distribution<int> kind(1, kKinds);
    Board b;
    b.map.initMap(kColumns + 2, kRows + 2);
    for (int i = 0; i + 1 < filled; i += 2) {
        const int k = kind(rng);
        b.map.addNubo(k, cells[i].x, cells[i].y, 1);
        b.map.addNubo(k, cells[i + 1].x, cells[i + 1].y, 1);
    }
    b.grid.width = b.map.width();
    b.grid.height = b.map.height();
    for (int x = 0; x < b.grid.width; ++x) {
        for (int y = 0; y < b.grid.height; ++y) {
            b.grid.kind.push_back(b.map.typeGrid(x, y));
            b.grid.blocking.push_back(b.map.collisionGrid(x, y));
            if (b.map.typeGrid(x, y) > 0) b.tiles.push_back({x, y});
        }
    }
    for (size_t i = 0; i < b.tiles.size(); ++i) {
        for (size_t j = i + 1; j < b.tiles.size(); ++j) {
            const MapPosition& p = b.tiles[i];
            const MapPosition& q = b.tiles[j];
            if (b.grid.at(b.grid.kind, p.x, p.y) == b.grid.at(b.grid.kind, q.x, q.y)) b.matching.emplace_back(p, q);
        }
    }
    return b;
}

// Every matching pair of half-full boards: most calls walk the whole two-corner search.
std::vector<Board>& boards() {
    static std::vector<Board> all = [] {
        std::mt19937 rng(16);
        std::vector<Board> out;
        for (int i = 0; i < kBoards; ++i) out.push_back(randomBoard(rng, kColumns * kRows / 2));
        return out;
    }();
    return all;
}

template <typename Join>
int countJoins(const Board& b, Join&& join) {
    int joined = 0;
    for (const auto& [p, q] : b.matching) joined += join(p, q) ? 1 : 0;
    return joined;
}

int matchingPairs() {
    int n = 0;
    for (const Board& b : boards()) n += static_cast<int>(b.matching.size());
    return n;
}

void checkAgreement() {
    for (Board& b : boards()) {
        DirectFinder direct(b.grid);
        BfsFinder bfs(b.grid);
        for (size_t i = 0; i < b.tiles.size(); ++i) {
            for (size_t j = i + 1; j < b.tiles.size(); ++j) {
                const MapPosition& p = b.tiles[i];
                const MapPosition& q = b.tiles[j];
                const bool ours = b.map.testGeneral(p, q);
                if (ours != b.map.canJoin(p, q) || ours != direct.join(p.x, p.y, q.x, q.y) || ours != bfs.join(p.x, p.y, q.x, q.y)) {
                    std::fprintf(stderr, "finder_bench: the finders disagree at %d,%d - %d,%d (%d %d %d)\n", p.x, p.y,
                                 q.x, q.y, ours, direct.join(p.x, p.y, q.x, q.y), bfs.join(p.x, p.y, q.x, q.y));
                    std::exit(1);
                }
            }
        }
    }
}

void BM_TestGeneral(benchmark::State& state) {
    for (auto _ : state) {
        for (Board& b : boards())
            benchmark::DoNotOptimize(countJoins(b, [&](const MapPosition& p, const MapPosition& q) {
                return b.map.testGeneral(p, q);
            }));
    }
    state.SetItemsProcessed(state.iterations() * matchingPairs());
}

void BM_Direct(benchmark::State& state) {
    for (auto _ : state) {
        for (Board& b : boards()) {
            DirectFinder direct(b.grid);
            benchmark::DoNotOptimize(countJoins(b, [&](const MapPosition& p, const MapPosition& q) {
                return direct.join(p.x, p.y, q.x, q.y);
            }));
        }
    }
    state.SetItemsProcessed(state.iterations() * matchingPairs());
}

void BM_BreadthFirst(benchmark::State& state) {
    for (auto _ : state) {
        for (Board& b : boards()) {
            BfsFinder bfs(b.grid);
            benchmark::DoNotOptimize(countJoins(b, [&](const MapPosition& p, const MapPosition& q) {
                return bfs.join(p.x, p.y, q.x, q.y);
            }));
        }
    }
    state.SetItemsProcessed(state.iterations() * matchingPairs());
}

// The move search's work on a full 14 x 8 board: every one of the 6,216 pairs tested, as when no move
// is left (both tests refuse pairs of different kinds themselves). The game's search asks canJoin, which
// keeps no path; testGeneral is measured beside it.
template <typename Test>
void moveSearchFullBoard(benchmark::State& state, Test&& test) {
    std::mt19937 rng(14);
    Board b = randomBoard(rng, kColumns * kRows);
    for (auto _ : state) {
        int joined = 0;
        for (size_t i = 0; i < b.tiles.size(); ++i)
            for (size_t j = i + 1; j < b.tiles.size(); ++j) joined += test(b.map, b.tiles[i], b.tiles[j]) ? 1 : 0;
        benchmark::DoNotOptimize(joined);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.tiles.size() * (b.tiles.size() - 1) / 2));
}

void BM_MoveSearchFullBoard(benchmark::State& state) {
    moveSearchFullBoard(state, [](NuboMap& map, const MapPosition& p, const MapPosition& q) { return map.canJoin(p, q); });
}

void BM_MoveSearchFullBoardTestGeneral(benchmark::State& state) {
    moveSearchFullBoard(state,
                        [](NuboMap& map, const MapPosition& p, const MapPosition& q) { return map.testGeneral(p, q); });
}

}  // namespace

// One pass of a finder over every matching pair of every board, out of line and outside the anonymous
// namespace so that bench/finder.sh can have callgrind count exactly one of them (--toggle-collect).
namespace finder_figures {

[[gnu::noinline]] int oursPass() {
    int joined = 0;
    for (Board& b : boards())
        joined += countJoins(b, [&](const MapPosition& p, const MapPosition& q) { return b.map.testGeneral(p, q); });
    return joined;
}

[[gnu::noinline]] int canJoinPass() {
    int joined = 0;
    for (Board& b : boards())
        joined += countJoins(b, [&](const MapPosition& p, const MapPosition& q) { return b.map.canJoin(p, q); });
    return joined;
}

[[gnu::noinline]] int directPass() {
    int joined = 0;
    for (Board& b : boards()) {
        DirectFinder direct(b.grid);
        joined += countJoins(b, [&](const MapPosition& p, const MapPosition& q) { return direct.join(p.x, p.y, q.x, q.y); });
    }
    return joined;
}

}  // namespace finder_figures

BENCHMARK(BM_TestGeneral);
BENCHMARK(BM_Direct);
BENCHMARK(BM_BreadthFirst);
BENCHMARK(BM_MoveSearchFullBoard);
BENCHMARK(BM_MoveSearchFullBoardTestGeneral);

namespace {

// Nanoseconds per matching pair of `passes` calls of `pass`.
template <typename Pass>
double nanosPerJoin(Pass pass, int passes) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) benchmark::DoNotOptimize(pass());
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / passes / matchingPairs();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `--figures PASSES REPETITIONS`: ours and the direct version timed in turn, so that both see the same
// load on a shared machine, and the ratio of each repetition's pair; medians printed.
int printFigures(int passes, int repetitions) {
    std::vector<double> ours, canJoin, direct, ratio;
    for (int r = 0; r < repetitions; ++r) {
        ours.push_back(nanosPerJoin(finder_figures::oursPass, passes));
        canJoin.push_back(nanosPerJoin(finder_figures::canJoinPass, passes));
        direct.push_back(nanosPerJoin(finder_figures::directPass, passes));
        ratio.push_back(ours.back() / direct.back());
    }
    std::printf("matching pairs per pass: %d\n", matchingPairs());
    std::printf("time per join: ours %.2f ns, direct %.2f ns, ratio %.3f; canJoin %.2f ns (medians of %d repetitions of %d passes)\n",
                median(ours), median(direct), median(ratio), median(canJoin), repetitions, passes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    checkAgreement();
    if (argc >= 2 && std::string_view(argv[1]) == "--figures") {
        const int passes = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 2000;
        const int repetitions = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 15;
        return printFigures(passes, repetitions);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
