// Dealing in pairs from a refilled pool of kinds.
#include "board/TileDealer.h"

#include <cstdlib>
#include <vector>

#include "engine/Log.h"

namespace nubo {

void TileDealer::deal(const LevelLayout& layout, int kindCount, NuboMap& map, RunRandom& random) {
    if (kindCount < 1) {
        engine::log("dealing with %d tile kinds; using 1", kindCount);
        kindCount = 1;
    }
    std::vector<int> pool;
    pool.reserve(static_cast<size_t>(kindCount));
    int pending = -1;  // pool index of the kind the next tile takes, -1 when no pair is open
    const int columns = layout.columns();
    const auto& entries = layout.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int entry = entries[i];
        if (entry == 0) continue;
        if (pool.empty()) {
            for (int k = 1; k <= kindCount; ++k) pool.push_back(k);
        }
        int kind = 0;
        if (pending >= 0) {
            kind = pool[static_cast<size_t>(pending)];
            pool.erase(pool.begin() + pending);
            pending = -1;
        } else {
            pending = static_cast<int>(random.next() % static_cast<long>(pool.size()));
            kind = pool[static_cast<size_t>(pending)];
        }
        const int x = static_cast<int>(i) % columns;
        const int y = static_cast<int>(i) / columns;
        map.addNubo(kind, x + 1, y + 1, entry);
    }
}

}  // namespace nubo
