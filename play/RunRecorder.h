// Writes down a run as it is played: from the frame in which the play scene goes on stage, each
// frame's time and the input the dispatcher delivered before it, the gem balance set from outside,
// and pauses of the scene by something outside it (the daily gift's dialog, whose own taps are left
// out); a checkpoint wherever the run's state changed. The scene owns it and calls finish() when the
// run ends. Main thread only; it holds the director's frame hook and the dispatcher's input hook
// from construction until finish() or its destruction.
#pragma once

#include <optional>
#include <vector>

#include "play/Replay.h"

namespace engine {
struct InputEvent;
}

namespace nubo {

class PlayNormal;

class RunRecorder {
public:
    // header: the run's start (mode, level, seed, record, screen); the scene is the recorder's owner.
    RunRecorder(PlayNormal& scene, Replay header);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // The gem balance is about to be set from outside the run (call it before the change).
    void noteGems(int live);
    // The run ended in this frame, in play state outcome: closes the frame, adds the final checkpoint
    // and lets go of the hooks. Gives the replay (once; later calls give nullopt).
    std::optional<Replay> finish(int outcome, int score);
    bool isFinished() const { return finished_; }
    size_t frameCount() const { return replay_.frames.size(); }

private:
    float onFrame(float dt);
    bool onInput(const engine::InputEvent& event);
    bool scenePaused() const;
    // The state at the end of the open frame: taken before the first input that follows it.
    void takeEndOfFrame();
    void closeFrame();
    void release();

    PlayNormal& scene_;
    Replay replay_;
    ReplayFrame open_;
    bool opened_ = false;
    std::vector<ReplayEvent> pending_;  // since the last frame began
    bool paused_ = false;
    float lastDt_ = 0.0f;
    std::optional<ReplayCheck> last_;
    std::optional<ReplayCheck> endOfFrame_;
    bool finished_ = false;
};

}  // namespace nubo
