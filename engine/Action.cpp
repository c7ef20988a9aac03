/*
 * Keeps the clock for timed and one-shot actions. startWithTarget rewinds it, so one object can be
 * run again; advance then returns -1 while time remains, or the unused part of dt once finished.
 */
#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

ActionInterval::ActionInterval(float duration) { duration_ = std::max(duration, 0.0f); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

double ActionInterval::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The slack absorbs rounding: 0.3f lies slightly above 0.3, so three steps of 0.1 would
    // otherwise need another frame.
    if (duration_ <= 0.0f || elapsed_ >= duration_ - 1e-6) {
        double left = duration_ <= 0.0f ? dt : std::max(0.0, elapsed_ - duration_);
        update(1.0f);
        done_ = true;
        return left;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return -1.0;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

double ActionInstant::advance(double dt) {
    if (!done_) {
        done_ = true;
        execute();
    }
    return dt;
}

}  // namespace engine
