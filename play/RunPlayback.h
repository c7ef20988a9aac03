// Plays a recorded run back into its play scene: each frame it delivers the frame's recorded input
// (and outside gem changes and pauses), hands the director the recorded frame time, and checks the
// run's state against the recording's checkpoints. The player's own input is kept away (the back key
// asks to stop watching). The scene owns it and calls finish() when the run ends; the outcome goes to
// the done callback once: verified with the score, or the first frame where the run went otherwise.
// Main thread only; it holds the frame and input hooks until it is done or destroyed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "play/Replay.h"

namespace engine {
struct InputEvent;
}

namespace nubo {

class PlayNormal;

class RunPlayback {
public:
    struct Result {
        bool verified = false;
        int score = 0;
        std::string divergence;  // what went otherwise, and in which frame
    };
    using DoneCallback = std::function<void(const Result&)>;

    RunPlayback(PlayNormal& scene, Replay replay);
    ~RunPlayback();
    RunPlayback(const RunPlayback&) = delete;
    RunPlayback& operator=(const RunPlayback&) = delete;

    void setDoneCallback(DoneCallback done) { done_ = std::move(done); }
    void setBackCallback(std::function<void()> back) { back_ = std::move(back); }
    const Replay& getReplay() const { return replay_; }
    // The run ended in the frame being stepped.
    void finish(int outcome, int score);
    bool isDone() const { return result_.has_value(); }
    const std::optional<Result>& getResult() const { return result_; }

private:
    float onFrame(float dt);
    bool onInput(const engine::InputEvent& event);
    void apply(const ReplayEvent& event);
    void checkFrame(uint32_t frame);
    void fail(uint32_t frame, const std::string& what);
    void complete(Result result);

    PlayNormal& scene_;
    Replay replay_;
    size_t next_ = 0;       // the next frame to deliver
    size_t nextCheck_ = 0;
    std::optional<ReplayCheck> last_;
    std::optional<Result> result_;
    DoneCallback done_;
    std::function<void()> back_;
};

}  // namespace nubo
