/*
 * Steps the game's frames and keeps the scene stack. Scene requests are queued in pending_ and
 * applied in order by the next stepFrame, after the main-thread queue has run and before actions
 * and timers. A scene leaving the stack for good is exited and cleaned up, while one covered by a
 * push is only exited, so a later pop can enter it again. A running transition sits on the stack
 * in place of the two scenes it joins, so code that removes one must deal with those scenes too.
 */
#include "engine/Director.h"

#include <cmath>

#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/TransitionScene.h"

namespace engine {

Director& Director::getInstance() {
    // Never destroyed: nodes released during process exit still find their director.
    static Director* instance = new Director();
    return *instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      view_(std::make_unique<GLView>()) {}

void Director::setOpenGLView(std::unique_ptr<GLView> view) {
    // A null view is ignored, so the current one stays in place.
    if (view) view_ = std::move(view);
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

// The queue entry holds a reference, which keeps the scene alive until the change is applied.
void Director::runWithScene(Scene* scene) { pending_.push_back({Op::Run, scene}); }

void Director::replaceScene(Scene* scene) { pending_.push_back({Op::Replace, scene}); }

void Director::replaceRootScene(Scene* scene) { pending_.push_back({Op::ReplaceRoot, scene}); }

void Director::pushScene(Scene* scene) { pending_.push_back({Op::Push, scene}); }

void Director::popScene() { pending_.push_back({Op::Pop, nullptr}); }

void Director::finishTransition(TransitionFade* transition) { pending_.push_back({Op::FinishTransition, transition}); }

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

void Director::setNotificationNode(Node* node) {
    if (notificationNode_ == node) return;
    if (notificationNode_) {
        // This reference keeps the old node alive through onExit and cleanup, after the member has
        // let go of it.
        RefPtr<Node> old = std::move(notificationNode_);
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    notificationNode_ = node;
    if (notificationNode_) notificationNode_->onEnter();
}

void Director::setOverlayNode(Node* node) {
    if (overlayNode_ == node) return;
    if (overlayNode_) {
        RefPtr<Node> old = std::move(overlayNode_);
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    overlayNode_ = node;
    if (overlayNode_) overlayNode_->onEnter();
}

// Without cleanup the scene can be entered again (push); with it the scene is leaving for good.
// onExit is skipped for a scene that is not running, such as one already covered by a push.
void Director::exitScene(Scene* scene, bool cleanup) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    if (cleanup) scene->cleanup();
}

void Director::applyReplace(Scene* next) {
    // Holds the new scene for the whole swap, whatever the callbacks below release.
    RefPtr<Scene> keep(next);
    if (stack_.empty()) {
        stack_.push_back(keep);
        next->onEnter();
        return;
    }
    RefPtr<Scene> old = stack_.back();
    // A transition still running is cut short: its incoming scene becomes the one being replaced.
    if (auto* running = dynamic_cast<TransitionFade*>(old.get())) {
        // Taken before the transition is exited and cleaned up, so the incoming scene outlives it.
        RefPtr<Scene> in(running->getInScene());
        exitScene(running->getOutScene(), true);
        exitScene(running, true);
        old = in;
    }
    if (auto* transition = dynamic_cast<TransitionFade*>(next)) {
        // The old scene is handed over without an exit, because the transition still needs it; it
        // is exited when the transition finishes or is cut short.
        transition->setOutScene(old);
        stack_.back() = keep;
        next->onEnter();
        return;
    }
    exitScene(old, true);
    stack_.back() = keep;
    // The new scene may already be running, for example as the incoming half of a transition, and
    // must not be entered twice.
    if (!next->isRunning()) next->onEnter();
}

void Director::dropScenesBelowTop() {
    // Works from the bottom up: [A, B, C] drops A, then B, and leaves [C]. Each scene is off the
    // stack before its exit code runs.
    while (stack_.size() > 1) {
        RefPtr<Scene> below = stack_.front();
        stack_.erase(stack_.begin());
        exitScene(below, true);
    }
}

void Director::applyPendingChanges() {
    // Takes the whole batch first, so a scene change requested from an onEnter or onExit below
    // lands in the emptied pending_ and waits for the next frame instead of growing the list being
    // walked.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& change : pending) {
        switch (change.op) {
            case Op::Run:
            case Op::Replace:
                if (change.scene) applyReplace(change.scene);
                break;
            case Op::ReplaceRoot:
                if (!change.scene) break;
                applyReplace(change.scene);
                dropScenesBelowTop();
                break;
            case Op::Push:
                if (!change.scene) break;
                // The covered scene stays on the stack and is not cleaned up, ready for the pop
                // that brings it back.
                if (Scene* top = getRunningScene()) exitScene(top, false);
                stack_.push_back(change.scene);
                change.scene->onEnter();
                break;
            case Op::Pop: {
                if (stack_.empty()) break;
                RefPtr<Scene> top = stack_.back();
                stack_.pop_back();
                exitScene(top, true);
                // With [A, B] a pop enters A again; with [A] alone nothing is left to show, so the
                // game is asked to end.
                if (Scene* below = getRunningScene()) {
                    below->onEnter();
                } else {
                    end();
                }
                break;
            }
            case Op::FinishTransition: {
                // The cast holds because finishTransition is the one place that queues this op,
                // and it takes a TransitionFade.
                auto* transition = static_cast<TransitionFade*>(change.scene.get());
                // An earlier change in the batch may have replaced this transition already; its
                // scenes were dealt with then, so the late request is dropped.
                if (stack_.empty() || stack_.back().get() != transition) break;
                RefPtr<Scene> in(transition->getInScene());
                exitScene(transition->getOutScene(), true);
                exitScene(transition, true);
                transition->setOutScene(nullptr);
                stack_.back() = in;
                if (in && !in->isRunning()) in->onEnter();
                break;
            }
        }
    }
}

void Director::setFrameHook(const void* owner, FrameHook hook) {
    frameHookOwner_ = owner;
    frameHook_ = std::move(hook);
}

void Director::clearFrameHook(const void* owner) {
    // Only the current owner can clear the hook, so one that was already replaced cannot remove
    // its successor's.
    if (frameHookOwner_ != owner) return;
    frameHookOwner_ = nullptr;
    frameHook_ = nullptr;
}

void Director::mainLoop(float dt) {
    if (animating_ && frameHook_) {
        FrameHook hook = frameHook_;  // the hook may clear itself
        dt = hook(dt);
    }
    inFrame_ = true;
    stepFrame(dt);
    inFrame_ = false;
}

void Director::stepFrame(float dt) {
    MainThreadQueue::getInstance().runPending();
    // Queue and scene changes run even while the loop is stopped; only the counters, actions and
    // timers below wait.
    applyPendingChanges();
    lastDt_ = dt;
    if (!animating_) return;
    ++totalFrames_;
    totalTime_ += dt;
    actionManager_->update(dt);
    scheduler_->update(dt);
}

void Director::drawScene(Renderer& renderer) const {
    AffineTransform identity;
    // Later visits draw on top. EventDispatcher numbers nodes in this same order, so what is drawn
    // last hears touches first.
    if (Scene* scene = getRunningScene()) scene->visit(renderer, identity, 255);
    if (notificationNode_) notificationNode_->visit(renderer, identity, 255);
    if (overlayNode_) overlayNode_->visit(renderer, identity, 255);
}

bool Director::setContentScaleFactor(float factor) {
    // The isfinite test is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(factor) || factor <= 0.0f) return false;
    contentScaleFactor_ = factor;
    return true;
}

void Director::reset() {
    pending_.clear();
    frameHookOwner_ = nullptr;
    frameHook_ = nullptr;
    while (!stack_.empty()) {
        RefPtr<Scene> top = stack_.back();
        stack_.pop_back();
        // The stack holds only the transition, so its two scenes have to be exited through it.
        if (auto* t = dynamic_cast<TransitionFade*>(top.get())) {
            exitScene(t->getInScene(), true);
            exitScene(t->getOutScene(), true);
        }
        exitScene(top, true);
    }
    setNotificationNode(nullptr);
    setOverlayNode(nullptr);
    actionManager_->clear();
    scheduler_->clear();
    eventDispatcher_->clear();
    // Media caches go too (the texture worker is stopped and joined before its completions are dropped).
    for (auto& [order, hook] : resetHooks_)
        if (hook) hook();
    MainThreadQueue::getInstance().clear();
    view_ = std::make_unique<GLView>();
    animationInterval_ = 1.0 / 60.0;
    contentScaleFactor_ = 1.0f;
    animating_ = true;
    endRequested_ = false;
    totalFrames_ = 0;
    totalTime_ = 0.0;
    lastDt_ = 0.0f;
}

}  // namespace engine
