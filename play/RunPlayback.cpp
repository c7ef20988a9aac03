// Playing a recorded run back.
#include "play/RunPlayback.h"

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/InputEvent.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "play/PlayNormal.h"
#include "play/RunSnapshot.h"

namespace nubo {

// Both hooks capture this and are registered under it as their key, so the destructor has to clear
// them before the object is gone.
RunPlayback::RunPlayback(PlayNormal& scene, Replay replay) : scene_(scene), replay_(std::move(replay)) {
    auto& director = engine::Director::getInstance();
    director.setFrameHook(this, [this](float dt) { return onFrame(dt); });
    director.getEventDispatcher().setInputHook(this, [this](const engine::InputEvent& e) { return onInput(e); });
}

RunPlayback::~RunPlayback() {
    auto& director = engine::Director::getInstance();
    director.clearFrameHook(this);
    director.getEventDispatcher().clearInputHook(this);
}

float RunPlayback::onFrame(float dt) {
    if (result_) return dt;
    // The frame delivered last has been stepped by now and nothing of the next one is applied yet,
    // so the scene shows exactly that frame's end state.
    if (next_ > 0) checkFrame(static_cast<uint32_t>(next_ - 1));
    // The check above may just have ended the playback; the real frame time then passes through
    // unchanged.
    if (result_) return dt;
    if (next_ >= replay_.frames.size()) {
        fail(static_cast<uint32_t>(next_), "the run goes on where the recording ends");
        return dt;
    }
    // next_ moves on before the events are applied: an event may end the run, and finish() takes
    // next_ - 1 as the current frame.
    const ReplayFrame& frame = replay_.frames[next_++];
    for (const ReplayEvent& e : frame.events) apply(e);
    // The recorded time replaces the real one, so the clock and everything timed advance as they
    // did in the recording, however fast this device draws.
    return frame.dt;
}

void RunPlayback::apply(const ReplayEvent& event) {
    auto& director = engine::Director::getInstance();
    switch (event.kind) {
        case ReplayEvent::Kind::Input: director.getEventDispatcher().deliver(event.input); break;
        case ReplayEvent::Kind::Gems: scene_.setLiveFromOutside(event.gems); break;
        case ReplayEvent::Kind::Pause:
            // Timers, actions and listeners stop together; Resume has to undo the same three, or
            // part of the scene would stay frozen.
            director.getScheduler().pauseTarget(&scene_);
            director.getActionManager().pauseTarget(&scene_);
            director.getEventDispatcher().pauseEventListenersForTarget(&scene_);
            break;
        case ReplayEvent::Kind::Resume:
            director.getScheduler().resumeTarget(&scene_);
            director.getActionManager().resumeTarget(&scene_);
            director.getEventDispatcher().resumeEventListenersForTarget(&scene_);
            break;
    }
}

bool RunPlayback::onInput(const engine::InputEvent& event) {
    if (event.kind == engine::InputEvent::Kind::KeyReleased && event.key == engine::KeyCode::Back && back_) {
        // Called through a copy, so that the function outlives the call even if it destroys this
        // playback.
        auto back = back_;
        back();
    }
    return false;  // the recording plays; the watcher only watches
}

void RunPlayback::checkFrame(uint32_t frame) {
    const ReplayCheck now = RunSnapshot::of(scene_, frame);
    // Checkpoints exist only where the state changed. With checks at frames 0 and 40, frames 1 to
    // 39 must keep the state of frame 0, and frame 40 is compared with the second check, clock
    // included.
    if (nextCheck_ < replay_.checks.size() && replay_.checks[nextCheck_].frame == frame) {
        const std::string what = RunSnapshot::difference(now, replay_.checks[nextCheck_]);
        if (!what.empty()) return fail(frame, what);
        ++nextCheck_;
    } else if (last_ && !RunSnapshot::sameState(now, *last_)) {
        // The last played state already matched the recording, so it can stand for the recorded
        // one. Since sameState() ignores the clock, the text names one of the other fields.
        const ReplayCheck& recorded = *last_;
        return fail(frame, RunSnapshot::difference(now, recorded) + " (the run did not change here)");
    }
    last_ = now;
}

void RunPlayback::finish(int outcome, int score) {
    if (result_) return;
    // next_ is unsigned, so subtracting from 0 would wrap around.
    const auto frame = static_cast<uint32_t>(next_ == 0 ? 0 : next_ - 1);
    if (next_ != replay_.frames.size()) {
        return fail(frame, "the run ended here; the recording ends at frame " + std::to_string(replay_.frames.size() - 1));
    }
    // Exactly one check must be left. The next onFrame() would have compared this frame, so the
    // closing check is still open: with 12 checks nextCheck_ is 11 here.
    if (replay_.checks.empty() || replay_.checks.back().frame != frame || nextCheck_ + 1 != replay_.checks.size()) {
        return fail(frame, "the run ended without reaching the recording's checkpoints");
    }
    const std::string what = RunSnapshot::difference(RunSnapshot::of(scene_, frame), replay_.checks.back());
    if (!what.empty()) return fail(frame, what);
    // Outcome and final score are stored apart from the checkpoints, so matching states do not yet
    // prove them.
    if (outcome != replay_.outcome) return fail(frame, "the run ended in play state " + std::to_string(outcome) +
                                                           " where the recording ended in " + std::to_string(replay_.outcome));
    if (score != replay_.finalScore) return fail(frame, "final score " + std::to_string(score) + " where the recording claims " +
                                                            std::to_string(replay_.finalScore));
    complete({true, score, {}});
}

void RunPlayback::fail(uint32_t frame, const std::string& what) {
    complete({false, scene_.getScore(), "frame " + std::to_string(frame) + ": " + what});
}

void RunPlayback::complete(Result result) {
    // The first result stands; whatever is reported later changes nothing, and the done callback
    // runs once.
    if (result_) return;
    result_ = std::move(result);
    if (!result_->verified) engine::log("replay: %s", result_->divergence.c_str());
    // Once it is over the end screen is the watcher's.
    auto& director = engine::Director::getInstance();
    director.clearFrameHook(this);
    director.getEventDispatcher().clearInputHook(this);
    if (done_) {
        DoneCallback done = done_;
        done(*result_);
    }
}

}  // namespace nubo
