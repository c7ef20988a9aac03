// The director runs the game's frames: it owns the scheduler, the action manager and the event
// dispatcher, holds the scene stack and the view, and draws the running scene and the notification
// node (a node drawn above every scene, kept across scene changes).
//
// Scene changes (run, replace, push, pop, and the end of a transition) are requested at any time and
// take effect at the start of the next frame, so nothing is torn down while it is being updated.
//
// One frame, mainLoop(dt): functions posted for the main thread run, pending scene changes apply, then
// (unless the frame loop is stopped) actions step, per-frame updates run, timers fire.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace engine {

class Node;
class Renderer;
class Scene;
class TransitionFade;

class Director {
public:
    static Director& getInstance();

    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    EventDispatcher& getEventDispatcher() { return *eventDispatcher_; }

    // --- view -------------------------------------------------------------------------------------
    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(std::unique_ptr<GLView> view);
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {}; }
    Size getWinSize() const { return getVisibleSize(); }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Kept for the launch sequence; our renderer is always 2D.
    void setProjection2D() {}
    // How many pixels of the game's pictures make one design point: 1.0 for the full-size ("hd")
    // pictures, which is what every backend draws; a build for small screens may set less. Values that
    // are not finite and above 0 are refused (the factor stays). reset() puts it back to 1.0.
    bool setContentScaleFactor(float factor);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // --- scenes -----------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Replaces the running scene and drops every scene kept below it on the stack (for moves to a
    // top-level screen after which nothing will pop back to them).
    void replaceRootScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const;
    size_t getSceneStackDepth() const { return stack_.size(); }
    // Called by a transition when it is done (applied next frame).
    void finishTransition(TransitionFade* transition);

    // The node drawn above every scene (toasts, overlays); nullptr clears it.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_.get(); }
    // A second node above everything, including the notification node, for the host's own cards (the
    // rewarded-video card, the login form): a toast replacing or clearing the notification node must
    // not take a card that waits for the player's answer with it.
    void setOverlayNode(Node* node);
    Node* getOverlayNode() const { return overlayNode_.get(); }

    // --- frames -----------------------------------------------------------------------------------
    void mainLoop(float dt);
    void drawScene(Renderer& renderer) const;
    // Background: the frame loop stops (no actions, updates or timers) until startAnimation.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the game: the application loop stops after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    double getTotalTime() const { return totalTime_; }
    float getDeltaTime() const { return lastDt_; }
    // Called at the start of every frame the director steps (not while it is stopped), before the
    // main-thread queue and the scene changes: gets the frame time measured and gives the one the frame
    // steps with. A recorder writes the frame down here; a replay delivers the frame's recorded input
    // and hands back its recorded time. One hook at a time, named by its owner as the input hook is.
    using FrameHook = std::function<float(float dt)>;
    void setFrameHook(const void* owner, FrameHook hook);
    void clearFrameHook(const void* owner);
    // Whether a frame is being stepped now (past its frame hook, within mainLoop), rather than input
    // being delivered between two frames.
    bool isInFrame() const { return inFrame_; }

    // Tears everything down to the state of a new process: scenes exit, services are cleared.
    void reset();
    // How a media cache empties itself on reset(), handed in when the cache is first made (the
    // director stands below the media it resets). reset() runs the hooks in this order, before the
    // main-thread queue is cleared: sprite frames before the textures they hold, and the texture worker
    // joined before its completions are dropped. Setting a hook again replaces it.
    enum class ResetOrder { SpriteFrames, Fonts, Textures };
    void setResetHook(ResetOrder order, std::function<void()> hook) { resetHooks_[order] = std::move(hook); }

private:
    Director();
    enum class Op { Run, Replace, ReplaceRoot, Push, Pop, FinishTransition };
    struct PendingChange {
        Op op;
        RefPtr<Scene> scene;
    };
    void stepFrame(float dt);
    void applyPendingChanges();
    void applyReplace(Scene* next);
    void exitScene(Scene* scene, bool cleanup);
    void dropScenesBelowTop();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<GLView> view_;
    std::vector<RefPtr<Scene>> stack_;
    std::vector<PendingChange> pending_;
    RefPtr<Node> notificationNode_;
    RefPtr<Node> overlayNode_;
    std::map<ResetOrder, std::function<void()>> resetHooks_;
    double animationInterval_ = 1.0 / 60.0;
    float contentScaleFactor_ = 1.0f;
    bool animating_ = true;
    bool endRequested_ = false;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0.0;
    float lastDt_ = 0.0f;
    const void* frameHookOwner_ = nullptr;
    FrameHook frameHook_;
    bool inFrame_ = false;
};

}  // namespace engine
