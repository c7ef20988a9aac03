// Showing the countdown card for a rewarded video.
#include "host/VideoCardPresenter.h"

#include "engine/Log.h"
#include "host/HostCallbacks.h"
#include "host/HostOverlay.h"

namespace nubo {

// Shows one countdown card at a time and passes its result to HostCallbacks. Both isReady() and
// present() ask shownCard(), which looks at the card's own state on each call, so nothing here
// needs resetting when a card ends.
bool VideoCardPresenter::isReady() { return shownCard() == nullptr; }

bool VideoCardPresenter::present() {
    if (shownCard()) {
        engine::log("desktop host: a video is already playing");
        return false;
    }
    auto card = VideoCard::create(seconds_, [](bool watched) { HostCallbacks::rewardWatchVideo(watched); });
    HostOverlay::show(card);
    // Only a weak reference is kept, so the presenter does not hold a finished card in memory.
    card_ = card.get();
    return true;
}

VideoCard* VideoCardPresenter::shownCard() const {
    VideoCard* card = card_.get();
    return card && card->isRunning() && !card->hasEnded() ? card : nullptr;
}

}  // namespace nubo
