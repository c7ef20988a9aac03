// Actions that run over a length of time: moves, scales, fades, delays, sequences, repeats, Bézier
// curves, progress changes, the turn about the vertical axis and actions aimed at another node.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float duration, const Vec2& end) : ActionInterval(duration), end_(end) {}
    Vec2 start_;
    Vec2 end_;
    Vec2 delta_;
};

class MoveBy : public MoveTo {
public:
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

private:
    MoveBy(float duration, const Vec2& delta) : MoveTo(duration, {}), by_(delta) {}
    Vec2 by_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    uint8_t from_ = 255;
    uint8_t to_;
};

class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// Runs its actions one after the other; leftover time of one flows into the next.
class Sequence : public FiniteTimeAction {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return done_; }

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t index_ = 0;
    bool currentStarted_ = false;
    bool done_ = false;
};

// Runs an action a number of times in a row.
class Repeat : public FiniteTimeAction {
public:
    static RefPtr<Repeat> create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return done_; }

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned count_ = 0;
    bool done_ = false;
};

// Runs an action again and again until stopped.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) {}
    RefPtr<FiniteTimeAction> inner_;
};

struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Moves along a cubic Bézier curve from the node's position to endPosition.
class BezierTo : public ActionInterval {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    static Vec2 pointAt(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3, float t);

private:
    BezierTo(float duration, const BezierConfig& c) : ActionInterval(duration), config_(c) {}
    BezierConfig config_;
    Vec2 start_;
};

// Drives a Progressable target (progress nodes) from its current percentage, or a given one, to another.
class ProgressTo : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(float duration, float percent);
    static RefPtr<ProgressTo> create(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ProgressTo(float duration, float from, float to, bool hasFrom)
        : ActionInterval(duration), from_(from), to_(to), hasFrom_(hasFrom) {}
    float from_;
    float to_;
    bool hasFrom_;
};

// Turns the node about its vertical axis, as if a camera orbited it: the turn angle goes from angleZ
// to angleZ + deltaAngleZ (90 is edge-on). Radius and the x angle are accepted for the same call shape
// and have no visible effect in 2D.
class OrbitTurn : public ActionInterval {
public:
    static RefPtr<OrbitTurn> create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                    float angleX, float deltaAngleX);
    void update(float t) override;

private:
    OrbitTurn(float duration, float angleZ, float deltaAngleZ)
        : ActionInterval(duration), angleZ_(angleZ), deltaAngleZ_(deltaAngleZ) {}
    float angleZ_;
    float deltaAngleZ_;
};

// Runs an action on another node than the one it is run on (kept alive meanwhile).
class TargetedAction : public FiniteTimeAction {
public:
    static RefPtr<TargetedAction> create(Node* target, FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return inner_->isDone(); }

private:
    TargetedAction(Node* target, FiniteTimeAction* action);
    RefPtr<Node> forcedTarget_;
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace engine
