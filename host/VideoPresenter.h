// The desktop stand-in for a rewarded video: a short countdown card drawn over the game. The drawing side
// implements this; the desktop host asks it whether a video can play and starts it.
#pragma once

namespace nubo {

class VideoPresenter {
public:
    virtual ~VideoPresenter() = default;
    // Whether a video could be shown now.
    virtual bool isReady() = 0;
    // Starts it; false when it cannot. When it ends the presenter calls
    // HostCallbacks::rewardWatchVideo(true) on the main thread, or with false when the player closed it
    // early.
    virtual bool present() = 0;
};

}  // namespace nubo
