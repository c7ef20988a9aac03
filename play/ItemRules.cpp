// The item table and the order of its tests: the board's switch first, then the balance, then the limit.
#include "play/ItemRules.h"

namespace nubo {

const ItemRules::Rule& ItemRules::rule(Item item) {
    static constexpr Rule kBoom{1, 1, 4, "sound/sound-bomb", "total boom use Android"};
    static constexpr Rule kClock{5, 5, 0, "sound/sound-time", "total clock use Android"};
    static constexpr Rule kRefresh{1, 1, 2, "sound/sound-reload", "total refresh use Android"};
    switch (item) {
    case Item::Boom:
        return kBoom;
    case Item::Clock:
        return kClock;
    case Item::Refresh:
        break;
    }
    return kRefresh;
}

ItemRules::Decision ItemRules::decide(Item item, bool itemsEnabled, int live, int usesBefore) {
    const Rule& r = rule(item);
    Decision decision;
    if (!itemsEnabled) return decision;
    if (live < r.need) {
        decision.outcome = Outcome::OpenShop;
        return decision;
    }
    decision.outcome = Outcome::Use;
    decision.disableButton = usesBefore + 1 > r.limit;
    return decision;
}

}  // namespace nubo
