/*
 * Moves node properties over time and combines actions into larger ones. Property actions read
 * their starting value from the node in startWithTarget, and update(t) then blends from it, while
 * the base class keeps the time. Sequence, Repeat and RepeatForever instead drive their children
 * by hand: start, advance until the result is not negative, stop, then pass the leftover time on.
 * A child may run a callback that stops its container, which clears target_, so the containers
 * test target_ again after each child advance.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Progressable.h"

namespace engine {

// --- moves ----------------------------------------------------------------------------------------

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) { return RefPtr<MoveTo>(new MoveTo(duration, position)); }

// The start is read here and not at creation, so a move inside a sequence begins wherever the
// previous step left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

// t is not clamped: an elastic ease passes values above 1, which carry the node past end_ before
// it settles.
void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) { return RefPtr<MoveBy>(new MoveBy(duration, delta)); }

// Skips MoveTo's own start, which would aim at end_, a placeholder here. With delta_ set to by_,
// the inherited update works unchanged: from (5, 5), a by_ of (10, 0) ends at (15, 5).
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = by_;
}

// --- scale and fade -------------------------------------------------------------------------------

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) { return RefPtr<ScaleTo>(new ScaleTo(duration, scale, scale)); }

RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) { return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy)); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float v = from_ + (static_cast<float>(to_) - from_) * t;
    // Adding 0.5 rounds to nearest, so halfway from 255 to 0 gives 127.5 + 0.5 = 128. The clamp
    // must come before the cast, because an overshooting ease can leave the byte range and such a
    // conversion is undefined.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)));
}

RefPtr<FadeIn> FadeIn::create(float duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }

RefPtr<FadeOut> FadeOut::create(float duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }

RefPtr<DelayTime> DelayTime::create(float duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }

// --- sequence and repeats -------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(std::move(actions)));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions) : actions_(std::move(actions)) {
    // Null entries go first, since the sum below and advance() dereference every entry.
    std::erase(actions_, nullptr);
    for (const auto& a : actions_) duration_ += a->getDuration();
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    index_ = 0;
    currentStarted_ = false;
    done_ = false;
}

// Only a child that is under way needs stopping; advance() has already stopped the earlier ones,
// and later ones were not started.
void Sequence::stop() {
    if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
    FiniteTimeAction::stop();
}

double Sequence::advance(double dt) {
    if (done_) return dt;
    double left = dt;
    // Several children can finish in one call. With delays of 0.1 and 0.2 and a dt of 0.25, the
    // first hands on 0.15 and the second keeps running with 0.05 to go. If the next dt is 0.1, the
    // second hands 0.05 to whatever follows.
    while (index_ < actions_.size()) {
        Node* target = target_;
        if (!target) return -1.0;  // stopped from inside one of our own actions
        FiniteTimeAction* current = actions_[index_];
        if (!currentStarted_) {
            current->startWithTarget(target);
            currentStarted_ = true;
        }
        double r = current->advance(left);
        // Tested before r is used: if the child stopped this sequence, stop() has already stopped
        // that child, and going on would stop it twice and move the index.
        if (!target_) return -1.0;
        if (r < 0.0) return -1.0;
        current->stop();
        currentStarted_ = false;
        ++index_;
        left = r;
    }
    done_ = true;
    return left;
}

RefPtr<Repeat> Repeat::create(FiniteTimeAction* action, unsigned times) { return RefPtr<Repeat>(new Repeat(action, times)); }

Repeat::Repeat(FiniteTimeAction* action, unsigned times) : inner_(action), times_(times) {
    duration_ = action ? action->getDuration() * static_cast<float>(times) : 0.0f;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    count_ = 0;
    // Nothing to run counts as finished from the start, so advance() returns all of dt to the
    // caller.
    done_ = times_ == 0 || !inner_;
    if (!done_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // Once done, the inner action was already stopped at the end of its last pass.
    if (!done_ && inner_) inner_->stop();
    FiniteTimeAction::stop();
}

double Repeat::advance(double dt) {
    if (done_) return dt;
    double left = dt;
    while (true) {
        Node* target = target_;
        if (!target) return -1.0;
        double r = inner_->advance(left);
        if (!target_ || r < 0.0) return -1.0;
        inner_->stop();
        // The last pass returns its leftover without restarting the inner action. Three passes of
        // 0.1 with a dt of 0.35 return about 0.05.
        if (++count_ >= times_) {
            done_ = true;
            return r;
        }
        // A zero-length inner action would spin for ever inside one frame; the count bounds it.
        inner_->startWithTarget(target);
        left = r;
    }
}

RefPtr<RepeatForever> RepeatForever::create(FiniteTimeAction* action) {
    return RefPtr<RepeatForever>(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

// Does not report completion: the result is negative on every path, even with no inner action, so
// the action lasts until it is removed.
double RepeatForever::advance(double dt) {
    if (!inner_) return -1.0;
    double left = dt;
    // A zero-length body finishes every pass at once: run it once a frame, not without end.
    for (int passes = 0; passes < 1000; ++passes) {
        Node* target = target_;
        if (!target) return -1.0;
        double r = inner_->advance(left);
        if (!target_ || r < 0.0) return -1.0;
        inner_->stop();
        inner_->startWithTarget(target);
        // Tested after the restart, so the body is already started when the next frame advances
        // it.
        if (inner_->getDuration() <= 0.0f) return -1.0;
        left = r;
    }
    // Reached when 1000 passes did not use up the frame; the remaining time is dropped. A body of
    // 0.0001 s uses only about 0.1 s of a 0.5 s frame.
    return -1.0;
}

// --- curves, progress, turn -----------------------------------------------------------------------

RefPtr<BezierTo> BezierTo::create(float duration, const BezierConfig& config) {
    return RefPtr<BezierTo>(new BezierTo(duration, config));
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// The four weights sum to 1. At t = 0 only p0 counts and at t = 1 only p3; at t = 0.5 they are
// 1/8, 3/8, 3/8 and 1/8. Control points are absolute positions, not offsets from the start.
Vec2 BezierTo::pointAt(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3, float t) {
    float u = 1.0f - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

void BezierTo::update(float t) {
    if (target_) target_->setPosition(pointAt(start_, config_.controlPoint1, config_.controlPoint2, config_.endPosition, t));
}

RefPtr<ProgressTo> ProgressTo::create(float duration, float percent) {
    // The 0 is a placeholder: with hasFrom_ false, startWithTarget replaces it with the node's
    // percentage.
    return RefPtr<ProgressTo>(new ProgressTo(duration, 0.0f, percent, false));
}

RefPtr<ProgressTo> ProgressTo::create(float duration, float fromPercent, float toPercent) {
    return RefPtr<ProgressTo>(new ProgressTo(duration, fromPercent, toPercent, true));
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<Progressable*>(target);
    // A wrong target is only logged. The action still runs for its full duration with updates that
    // do nothing, so the timing of a surrounding sequence is unchanged.
    if (!p) {
        log("ProgressTo: target is not a progress node");
        return;
    }
    // Read again on each start, so a repeated run continues from the percentage the node has then.
    if (!hasFrom_) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<Progressable*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

RefPtr<OrbitTurn> OrbitTurn::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                    float angleX, float deltaAngleX) {
    (void)radius;
    (void)deltaRadius;
    (void)angleX;
    (void)deltaAngleX;
    return RefPtr<OrbitTurn>(new OrbitTurn(duration, angleZ, deltaAngleZ));
}

void OrbitTurn::update(float t) {
    if (!target_) return;
    // The angle is absolute: it starts at angleZ_ whatever turn the node already has.
    float angle = angleZ_ + deltaAngleZ_ * t;
    // A full turn is the resting state: keep the node exactly face-on at the end.
    if (t >= 1.0f && std::fmod(angle, 360.0f) == 0.0f) angle = 0.0f;
    target_->setTurnAngle(angle);
}

// --- targeted -------------------------------------------------------------------------------------

RefPtr<TargetedAction> TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return RefPtr<TargetedAction>(new TargetedAction(target, action));
}

TargetedAction::TargetedAction(Node* target, FiniteTimeAction* action) : forcedTarget_(target), inner_(action) {
    // Copied so that a sequence or repeat around this action counts its length.
    duration_ = action ? action->getDuration() : 0.0f;
}

void TargetedAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // target_ stays the node this action was run on; only the inner action sees the forced one.
    if (inner_ && forcedTarget_) inner_->startWithTarget(forcedTarget_);
}

void TargetedAction::stop() {
    if (inner_) inner_->stop();
    FiniteTimeAction::stop();
}

double TargetedAction::advance(double dt) {
    if (!inner_ || !forcedTarget_) return dt;
    return inner_->advance(dt);
}

}  // namespace engine
