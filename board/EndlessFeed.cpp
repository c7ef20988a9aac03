// Endless mode's feeding pace and placement.
#include "board/EndlessFeed.h"

#include <algorithm>
#include <cstdlib>

namespace nubo {

// Sets the pace of endless feeding and picks where fed tiles land. The caller advances step with
// the current tile count; when it returns true, pickAdditions is the next call, with a kindCount
// the ramp may have just raised.
float EndlessFeed::waitTime(int tiles, int area, float feedInterval) {
    struct Step {
        int divisor;
        float wait;
    };
    static constexpr Step kSteps[] = {{7, 0.5f}, {6, 1.0f}, {5, 1.5f}, {4, 2.0f}, {3, 2.5f}, {2, 3.0f}};
    float wait = feedInterval;
    for (const Step& s : kSteps) {
        // Divisors fall, so the first match gives the shortest wait: on 60 cells, 9 tiles miss 60
        // / 7 = 8 but are under 60 / 6 = 10, giving 1 second.
        if (tiles < area / s.divisor) {
            wait = s.wait;
            break;
        }
    }
    // Caps the table: with feedInterval down to 2, a step of 3 seconds still waits only 2.
    return std::min(wait, feedInterval);
}

void EndlessFeed::restart() {
    feedTimer = 0.0f;
    rampTimer = 0.0f;
}

bool EndlessFeed::step(float dt, int tiles, int area, int& kindCount) {
    const float wait = waitTime(tiles, area, feedInterval);
    bool due = false;
    feedTimer += dt;
    if (feedTimer >= wait) {
        feedTimer = 0.0f;
        due = true;
    }
    rampTimer += dt;
    if (rampTimer >= kRampPeriod) {
        rampTimer = 0.0f;
        feedInterval = std::max(feedInterval - 1.0f, kMinInterval);
        kindCount = std::min(kindCount + 5, kMaxKinds);
    }
    return due;
}

std::vector<EndlessFeed::Addition> EndlessFeed::pickAdditions(const NuboMap& map, int columns, int rows,
                                                              int kindCount, RunRandom& random) {
    std::vector<MapPosition> empty;
    for (int x = 1; x <= columns; ++x) {
        for (int y = 1; y <= rows; ++y) {
            if (map.typeGrid(x, y) == 0) empty.push_back({x, y});
        }
    }
    const long kinds = std::max(kindCount, 1);
    std::vector<Addition> added;
    for (int n = 0; n < 2 && !empty.empty(); ++n) {
        const int kind = 1 + static_cast<int>(random.next() % kinds);
        const auto at = static_cast<size_t>(random.next() % static_cast<long>(empty.size()));
        added.push_back({kind, empty[at]});
        // Taking the cell out keeps the second tile off the first one's cell.
        empty.erase(empty.begin() + static_cast<long>(at));
    }
    return added;
}

}  // namespace nubo
