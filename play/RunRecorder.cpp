// Recording a run.
#include "play/RunRecorder.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/InputEvent.h"
#include "engine/Scheduler.h"
#include "play/PlayNormal.h"
#include "play/RunSnapshot.h"

namespace nubo {

RunRecorder::RunRecorder(PlayNormal& scene, Replay header) : scene_(scene), replay_(std::move(header)) {
    auto& director = engine::Director::getInstance();
    director.setFrameHook(this, [this](float dt) { return onFrame(dt); });
    director.getEventDispatcher().setInputHook(this, [this](const engine::InputEvent& e) { return onInput(e); });
}

RunRecorder::~RunRecorder() { release(); }

void RunRecorder::release() {
    auto& director = engine::Director::getInstance();
    director.clearFrameHook(this);
    director.getEventDispatcher().clearInputHook(this);
}

bool RunRecorder::scenePaused() const { return engine::Director::getInstance().getScheduler().isTargetPaused(&scene_); }

float RunRecorder::onFrame(float dt) {
    if (finished_) return dt;
    if (!opened_) {
        if (!scene_.isRunning()) {
            // Not on stage yet: what came before is another scene's.
            lastDt_ = dt;
            pending_.clear();
            return dt;
        }
        // It went on stage in the frame just stepped: that frame is the run's first, with no input.
        opened_ = true;
        open_ = {lastDt_, {}};
    }
    closeFrame();
    open_ = {dt, {}};
    const bool paused = scenePaused();
    if (paused != paused_) {
        open_.events.push_back({paused ? ReplayEvent::Kind::Pause : ReplayEvent::Kind::Resume, {}, 0});
        paused_ = paused;
    }
    for (ReplayEvent& e : pending_) open_.events.push_back(std::move(e));
    pending_.clear();
    return dt;
}

void RunRecorder::takeEndOfFrame() {
    if ((opened_ || scene_.isRunning()) && !endOfFrame_) endOfFrame_ = RunSnapshot::of(scene_, static_cast<uint32_t>(replay_.frames.size()));
}

void RunRecorder::closeFrame() {
    takeEndOfFrame();
    replay_.frames.push_back(std::move(open_));
    open_ = {};
    ReplayCheck now = *endOfFrame_;
    endOfFrame_.reset();
    if (!last_ || !RunSnapshot::sameState(now, *last_)) replay_.checks.push_back(now);
    last_ = now;
}

bool RunRecorder::onInput(const engine::InputEvent& event) {
    // While something outside holds the scene, the taps are that dialog's, not the run's.
    if (finished_ || scenePaused()) return true;
    takeEndOfFrame();
    pending_.push_back({ReplayEvent::Kind::Input, event, 0});
    return true;
}

void RunRecorder::noteGems(int live) {
    if (finished_) return;
    if (opened_ && engine::Director::getInstance().isInFrame()) {
        // Work the frame runs (a deferred reward): a playback sets it as the same frame begins.
        open_.events.push_back({ReplayEvent::Kind::Gems, {}, live});
        return;
    }
    takeEndOfFrame();
    pending_.push_back({ReplayEvent::Kind::Gems, {}, live});
}

std::optional<Replay> RunRecorder::finish(int outcome, int score) {
    if (finished_ || !opened_) return std::nullopt;
    finished_ = true;
    release();
    if (!engine::Director::getInstance().isInFrame()) {
        // Ended by input between two frames (a button of a popup): the input opens a last frame,
        // which ends before it steps.
        closeFrame();
        open_ = {0.0f, std::move(pending_)};
        pending_.clear();
    }
    endOfFrame_.reset();
    const auto index = static_cast<uint32_t>(replay_.frames.size());
    replay_.frames.push_back(std::move(open_));
    ReplayCheck end = RunSnapshot::of(scene_, index);
    if (!replay_.checks.empty() && replay_.checks.back().frame == index) replay_.checks.pop_back();
    replay_.checks.push_back(end);
    replay_.finalScore = score;
    replay_.outcome = outcome;
    return std::move(replay_);
}

}  // namespace nubo
