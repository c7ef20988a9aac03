/*
 * Bends the progress of an interval action. The wrapper runs its own clock over the inner action's
 * duration and hands ease(t) straight to the inner update, so the inner action's own advance is
 * not used.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace engine {

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner ? inner->getDuration() : 0.0f), inner_(inner) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (inner_) inner_->update(ease(t));
}

RefPtr<EaseElasticOut> EaseElasticOut::create(ActionInterval* action, float period) {
    return RefPtr<EaseElasticOut>(new EaseElasticOut(action, period));
}

float EaseElasticOut::curve(float t, float period) {
    // For period 0.3 the formula gives about 1.0005 at t = 1, so both ends are pinned.
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float kTwoPi = 6.28318530717958647692f;
    // A quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0.
    float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float EaseElasticOut::ease(float t) const { return curve(t, period_); }

RefPtr<EaseBounceOut> EaseBounceOut::create(ActionInterval* action) { return RefPtr<EaseBounceOut>(new EaseBounceOut(action)); }

float EaseBounceOut::curve(float t) {
    // Four parabolas meet at the value 1: this one reaches 7.5625 / 7.5625 = 1 at t = 1/2.75, and
    // the next dips to 0.75.
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float EaseBounceOut::ease(float t) const { return curve(t); }

}  // namespace engine
