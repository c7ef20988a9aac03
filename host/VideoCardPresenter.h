// The desktop's video presenter: a video is always available except while its card is on the screen,
// and playing one shows a VideoCard over the game. The card's end goes to the host's reward callback
// (HostCallbacks::rewardWatchVideo) on the main thread, as the phone's callback would.
#pragma once

#include "engine/Ref.h"
#include "host/VideoCard.h"
#include "host/VideoPresenter.h"

namespace nubo {

class VideoCardPresenter : public VideoPresenter {
public:
    explicit VideoCardPresenter(float seconds = VideoCard::kDefaultSeconds) : seconds_(seconds) {}

    bool isReady() override;
    // False (logged) while a card is already shown.
    bool present() override;

    // The card on the screen now, or nullptr.
    VideoCard* shownCard() const;

private:
    float seconds_;
    engine::WeakRef<VideoCard> card_;
};

}  // namespace nubo
