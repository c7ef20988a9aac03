// Move search and reshuffle.
#include "board/TileShuffle.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/Log.h"

namespace nubo {

namespace {

struct KindSpread {
    bool allSame = true;    // every tile has the first tile's kind
    bool anyShared = false; // some two tiles have one kind
};

KindSpread kindSpread(const std::vector<TileSlot>& tiles) {
    KindSpread spread;
    std::vector<int> kinds;
    kinds.reserve(tiles.size());
    for (const TileSlot& t : tiles) {
        kinds.push_back(t.kind);
        if (t.kind != tiles.front().kind) spread.allSame = false;
    }
    std::sort(kinds.begin(), kinds.end());
    spread.anyShared = std::adjacent_find(kinds.begin(), kinds.end()) != kinds.end();
    return spread;
}

size_t randomIndex(RunRandom& random, size_t n) { return static_cast<size_t>(random.next() % static_cast<long>(n)); }

}  // namespace

bool TileShuffle::anyMove(const std::vector<TileSlot>& tiles, NuboMap& map) {
    if (tiles.size() < 3) return true;
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (isJoinable(tiles[i], tiles[j], map)) return true;
        }
    }
    return false;
}

void TileShuffle::exchange(std::vector<TileSlot>& tiles, size_t a, size_t b, NuboMap& map) {
    TileSlot& ta = tiles[a];
    TileSlot& tb = tiles[b];
    map.swapNubo(ta.cell.x, ta.cell.y, tb.cell.x, tb.cell.y);
    std::swap(ta.cell, tb.cell);
}

void TileShuffle::shufflePass(std::vector<TileSlot>& tiles, NuboMap& map, RunRandom& random) {
    const size_t n = tiles.size();
    for (int done = 0; done < kExchanges;) {
        const size_t a = randomIndex(random, n);
        const size_t b = randomIndex(random, n);
        if (a == b || tiles[a].kind == tiles[b].kind) continue;
        exchange(tiles, a, b, map);
        ++done;
    }
    // c keeps its kind and travels: every tile of another kind takes c's cell in turn.
    const size_t c = randomIndex(random, n);
    for (size_t t = 0; t < n; ++t) {
        if (t != c && tiles[t].kind != tiles[c].kind) exchange(tiles, c, t, map);
    }
}

TileShuffle::Result TileShuffle::shuffleUntilMove(std::vector<TileSlot>& tiles, NuboMap& map, RunRandom& random) {
    // The move search already answers yes for the last pair (it joins through the empty ring).
    if (tiles.size() < 3) return Result::MoveFound;
    const KindSpread spread = kindSpread(tiles);
    if (!spread.anyShared) return Result::NoMovePossible;  // the caller says so, once per stretch
    if (spread.allSame) {
        // Exchanges between tiles of one kind change nothing on the board.
        return anyMove(tiles, map) ? Result::MoveFound : Result::GaveUp;
    }
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        shufflePass(tiles, map, random);
        if (anyMove(tiles, map)) return Result::MoveFound;
    }
    engine::log("reshuffle: no move after %d passes over %zu tiles; leaving the board as it is", kMaxPasses,
                tiles.size());
    return Result::GaveUp;
}

}  // namespace nubo
