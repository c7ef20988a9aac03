// Runs every action, frame by frame, on its target. It keeps each target alive while the target has
// actions, so an action never touches a destroyed node; removing a node with cleanup stops its actions.
#pragma once

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

class ActionManager {
public:
    // Starts the action on target at once; paused actions wait for resumeTarget.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);
    void clear();

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool removed = false;
    };

    std::shared_ptr<Element> find(const Node* target) const;
    void dropElement(const std::shared_ptr<Element>& e);

    std::vector<std::shared_ptr<Element>> elements_;
};

}  // namespace engine
