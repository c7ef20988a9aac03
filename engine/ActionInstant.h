// Actions that happen at once: calling back, removing the node, showing or hiding it.
#pragma once

#include <functional>

#include "engine/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    void execute() override;

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Removes the node from its parent (with cleanup unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void execute() override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void execute() override;
};

}  // namespace engine
