// Easing wrappers: run an interval action with its progress reshaped (elastic and bounce endings).
#pragma once

#include "engine/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;

protected:
    explicit ActionEase(ActionInterval* inner);
    RefPtr<ActionInterval> inner_;
};

// Overshoots and settles with a spring's wobble; period 0.3 by default.
class EaseElasticOut : public ActionEase {
public:
    static RefPtr<EaseElasticOut> create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
    static float curve(float t, float period);

private:
    EaseElasticOut(ActionInterval* action, float period) : ActionEase(action), period_(period) {}
    float period_;
};

// Lands and bounces a few times, like a dropped ball.
class EaseBounceOut : public ActionEase {
public:
    static RefPtr<EaseBounceOut> create(ActionInterval* action);
    float ease(float t) const override;
    static float curve(float t);

private:
    explicit EaseBounceOut(ActionInterval* action) : ActionEase(action) {}
};

}  // namespace engine
