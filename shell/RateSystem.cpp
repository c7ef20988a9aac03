/*
 * Counts plays and remembers in the user defaults whether the player was sent to the rating page,
 * which together decide when to suggest it.
 */
#include "shell/RateSystem.h"

#include "host/FBSystem.h"

namespace nubo {

RateSystem* RateSystem::system() {
    static RateSystem* instance = new RateSystem(engine::UserDefault::getInstance());
    return instance;
}

bool RateSystem::isRated() { return store_.getBoolForKey(kRatedKey, false); }

int RateSystem::getNumberPlay() { return store_.getIntegerForKey(kCountKey, 0); }

void RateSystem::increaseCount() {
    store_.setIntegerForKey(kCountKey, getNumberPlay() + 1);
    store_.flush();
}

bool RateSystem::isSuggestDue() {
    int count = getNumberPlay();
    // 0 % 10 is 0 too, hence the separate test; 10, 20 and 30 plays are due.
    return !isRated() && count > 0 && count % 10 == 0;
}

void RateSystem::showStoreRate() {
    store_.setBoolForKey(kRatedKey, true);
    store_.flush();
    FBSystem::system()->showRate();
}

}  // namespace nubo
