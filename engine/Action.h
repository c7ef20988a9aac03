// Actions change a node over time: the base classes. Concrete actions are in ActionInterval.h,
// ActionInstant.h and ActionEase.h.
//
// Time is carried exactly: an action that finishes in the middle of a frame hands the rest of the frame
// to what follows it in a sequence, so a chain of delays and calls lands on the frame its total length
// says, whatever the frame rate.
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called once, when the action starts running on target.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed.
    virtual void stop();
    // Advances by dt seconds. Returns the part of dt left over once the action has finished
    // (>= 0), or a negative value while it is still running.
    virtual double advance(double dt) = 0;
    virtual bool isDone() const = 0;

    void step(float dt) { advance(dt); }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;          // not owned: the action manager keeps the node alive
    Node* originalTarget_ = nullptr;  // the node the action was run on (a targeted action acts elsewhere)
    int tag_ = kInvalidTag;
};

// An action of known length (instant actions have length 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0.0f;
};

// An action that maps elapsed time to a progress fraction and applies it with update(t).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    bool isDone() const override { return done_; }
    // t runs from 0 to 1 over the duration.
    virtual void update(float t) = 0;
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration);

private:
    double elapsed_ = 0.0;
    bool done_ = false;
};

// An action that happens at once when reached.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    bool isDone() const override { return done_; }
    virtual void execute() = 0;

private:
    bool done_ = false;
};

}  // namespace engine
