// Speed of the connection finder: single joins on random full boards, and the whole-board move
// search on a board that has no move (every pair must be tested).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "board/NuboMap.h"

namespace {

constexpr int kColumns = 14;
constexpr int kRows = 8;
constexpr int kKinds = 30;

struct Tile {
    MapPosition cell;
    int kind;
};

// Cells of the dealt area in the order the board lists its tiles: column by column, top to bottom.
std::vector<MapPosition> dealtCells(int columns, int rows) {
    std::vector<MapPosition> cells;
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) cells.push_back({x, y});
    }
    return cells;
}

// Kinds dealt in pairs, each pair of a random kind 1..kKinds, placed at random on `filled` cells.
NuboMap randomBoard(std::mt19937& rng, int columns, int rows, int filled) {
    std::vector<MapPosition> cells = dealtCells(columns, rows);
    std::shuffle(cells.begin(), cells.end(), rng);
    std::uniform_int_distribution<int> kind(1, kKinds);
    NuboMap map;
    map.initMap(columns + 2, rows + 2);
    for (int i = 0; i + 1 < filled; i += 2) {
        const int k = kind(rng);
        map.addNubo(k, cells[i].x, cells[i].y, 1);
        map.addNubo(k, cells[i + 1].x, cells[i + 1].y, 1);
    }
    return map;
}

std::vector<Tile> tilesInListOrder(const NuboMap& map) {
    std::vector<Tile> tiles;
    for (int x = 0; x < map.width(); ++x) {
        for (int y = 0; y < map.height(); ++y) {
            if (map.typeGrid(x, y) > 0) tiles.push_back({{x, y}, map.typeGrid(x, y)});
        }
    }
    return tiles;
}

// The board's move search: every pair i < j in list order, stopping at the first joinable one.
bool anyMove(NuboMap& map, const std::vector<Tile>& tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (map.testGeneral(tiles[i].cell, tiles[j].cell)) return true;
        }
    }
    return false;
}

int joinablePairs(NuboMap& map, const std::vector<Tile>& tiles) {
    int count = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (tiles[i].kind == tiles[j].kind && map.testGeneral(tiles[i].cell, tiles[j].cell)) ++count;
        }
    }
    return count;
}

// A full board of kinds 1..kKinds dealt in pairs on which no pair joins. Starts from a random deal and
// moves tiles of joinable pairs elsewhere while that does not add joinable pairs.
bool stuckFullBoard(NuboMap& map) {
    std::mt19937 rng(20240601);
    const std::vector<MapPosition> cells = dealtCells(kColumns, kRows);
    const int n = static_cast<int>(cells.size());
    std::vector<int> kinds(n);
    for (int i = 0; i < n; ++i) kinds[i] = 1 + (i / 2) % kKinds;
    std::shuffle(kinds.begin(), kinds.end(), rng);

    const auto build = [&] {
        map.initMap(kColumns + 2, kRows + 2);
        for (int i = 0; i < n; ++i) map.addNubo(kinds[i], cells[i].x, cells[i].y, 1);
        return joinablePairs(map, tilesInListOrder(map));
    };
    std::uniform_int_distribution<int> pick(0, n - 1);
    int joinable = build();
    for (int step = 0; joinable > 0 && step < 200000; ++step) {
        const int a = pick(rng);
        const int b = pick(rng);
        if (kinds[a] == kinds[b]) continue;
        std::swap(kinds[a], kinds[b]);
        const int after = build();
        if (after <= joinable) {
            joinable = after;
        } else {
            std::swap(kinds[a], kinds[b]);
        }
    }
    return build() == 0;
}

void BM_TestGeneralAnyPair(benchmark::State& state, int filled, bool matchingOnly) {
    std::mt19937 rng(7);
    struct Job {
        size_t board;
        MapPosition first;
        MapPosition second;
    };
    std::vector<NuboMap> boards;
    std::vector<Job> jobs;
    for (size_t b = 0; b < 32; ++b) {
        boards.push_back(randomBoard(rng, kColumns, kRows, filled));
        const std::vector<Tile> tiles = tilesInListOrder(boards.back());
        for (const Tile& t : tiles) {
            for (const Tile& u : tiles) {
                if (t.cell == u.cell || (matchingOnly && t.kind != u.kind)) continue;
                jobs.push_back({b, t.cell, u.cell});
            }
        }
    }
    std::shuffle(jobs.begin(), jobs.end(), rng);
    size_t next = 0;
    int64_t joined = 0;
    for (auto _ : state) {
        const Job& job = jobs[next];
        const bool ok = boards[job.board].testGeneral(job.first, job.second);
        benchmark::DoNotOptimize(ok);
        joined += ok;
        if (++next == jobs.size()) next = 0;
    }
    state.counters["joinable%"] =
        benchmark::Counter(100.0 * static_cast<double>(joined) / static_cast<double>(state.iterations()));
}

void BM_MoveSearchNoMove(benchmark::State& state) {
    // Built once: the benchmark body runs many times (each repetition, each iteration estimate).
    static NuboMap stuck;
    static const bool built = stuckFullBoard(stuck);
    if (!built) {
        state.SkipWithError("could not build a full board without a joinable pair");
        return;
    }
    NuboMap map = stuck;
    const std::vector<Tile> tiles = tilesInListOrder(map);
    if (tiles.size() != static_cast<size_t>(kColumns * kRows) || anyMove(map, tiles)) {
        state.SkipWithError("the no-move board is not full or has a move");
        return;
    }
    for (auto _ : state) {
        const bool found = anyMove(map, tiles);
        benchmark::DoNotOptimize(found);
    }
    const double pairs = static_cast<double>(tiles.size() * (tiles.size() - 1) / 2);
    state.counters["pairs"] = pairs;
    state.counters["ns/pair"] = benchmark::Counter(pairs * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int kFull = kColumns * kRows;

BENCHMARK_CAPTURE(BM_TestGeneralAnyPair, full_any_pair, kFull, false)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_TestGeneralAnyPair, full_matching_pair, kFull, true)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_TestGeneralAnyPair, half_full_matching_pair, kFull / 2, true)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveSearchNoMove)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
