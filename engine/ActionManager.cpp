/*
 * Runs the actions of many nodes, grouped in one element per target that holds a reference to the
 * node. update() steps each unpaused element, removes finished actions and drops the element when
 * its list is empty. Actions can call back in here while being stepped or stopped, so loops work
 * on copies, and the removed flag tells a running update() that an element in its copy is gone.
 */
#include "engine/ActionManager.h"

#include <algorithm>

namespace engine {

std::shared_ptr<ActionManager::Element> ActionManager::find(const Node* target) const {
    for (const auto& e : elements_) {
        if (e->target.get() == target && !e->removed) return e;
    }
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    auto e = find(target);
    if (!e) {
        e = std::make_shared<Element>();
        e->target = target;
        // The paused argument counts only for a new element; a target that already has one keeps
        // its current state.
        e->paused = paused;
        elements_.push_back(e);
    }
    // Holds the action through its start, and listing it first means that code run by the start
    // can already find or remove it.
    RefPtr<Action> keep(action);
    e->actions.push_back(keep);
    action->startWithTarget(target);
}

void ActionManager::dropElement(const std::shared_ptr<Element>& element) {
    // A copy first: `element` may be the list's own entry (clear() passes back()), which the erase destroys.
    std::shared_ptr<Element> e = element;
    // Order matters: flag and unlist the element, then empty its list, and only then stop the
    // actions, so calls made from stop() no longer find it.
    e->removed = true;
    std::erase(elements_, e);
    auto actions = std::move(e->actions);
    for (auto& a : actions) a->stop();
    // Releasing the target last: it may destroy the node, whose destructor calls back in here.
    RefPtr<Node> target = std::move(e->target);
    actions.clear();
    target.reset();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : elements_) {
        auto it = std::find(e->actions.begin(), e->actions.end(), action);
        if (it == e->actions.end()) continue;
        // The list may own the last reference, so this one keeps the action alive for stop().
        RefPtr<Action> keep = *it;
        e->actions.erase(it);
        keep->stop();
        // Dropping erases from the list being looped over, so the loop must end here.
        if (e->actions.empty()) dropElement(std::shared_ptr<Element>(e));
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    if (auto e = find(target)) dropElement(e);
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (auto e = find(target)) {
        for (const auto& a : e->actions) {
            if (a->getTag() == tag) return a.get();
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto e = find(target);
    return e ? e->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& e : elements_) n += e->actions.size();
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (auto e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (auto e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    // Elements added during this pass are not in the copy and get their first step in the next
    // update.
    auto elements = elements_;
    for (auto& e : elements) {
        if (e->removed || e->paused) continue;
        auto actions = e->actions;
        for (auto& a : actions) {
            if (e->removed) break;
            // An earlier action in this pass may have removed this one; the copy still holds it,
            // but it must not be stepped.
            if (std::find(e->actions.begin(), e->actions.end(), a) == e->actions.end()) continue;
            a->step(dt);
            if (e->removed) break;
            if (!a->isDone()) continue;
            // Searched again because the step may have changed the list and invalidated earlier
            // iterators.
            auto it = std::find(e->actions.begin(), e->actions.end(), a);
            if (it == e->actions.end()) continue;
            e->actions.erase(it);
            a->stop();
        }
        if (!e->removed && e->actions.empty()) dropElement(e);
    }
}

void ActionManager::clear() {
    while (!elements_.empty()) dropElement(elements_.back());
}

}  // namespace engine
