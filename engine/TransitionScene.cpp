/*
 * Adds up frame time until the duration is reached, then hands control to the Director; drawing
 * derives both the scene shown and the strength of the covering colour from that same elapsed
 * time. Entering disables the event dispatcher and exiting enables it, so the two calls must pair.
 */
#include "engine/TransitionScene.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"

namespace engine {

RefPtr<TransitionFade> TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return RefPtr<TransitionFade>(new TransitionFade(duration, scene, color));
}

TransitionFade::TransitionFade(float duration, Scene* scene, const Color3B& color)
    : inScene_(scene), duration_(std::max(duration, 0.0f)), color_(color) {}

void TransitionFade::onEnter() {
    Scene::onEnter();
    Director::getInstance().getEventDispatcher().setEnabled(false);
    // The check keeps a scene that is already running from being entered twice.
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
    scheduleUpdate();
}

void TransitionFade::onExit() {
    unscheduleUpdate();
    Scene::onExit();
    Director::getInstance().getEventDispatcher().setEnabled(true);
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The tolerance absorbs rounding in the summed steps, which could otherwise cost one more
    // frame.
    if (elapsed_ >= duration_ - 1e-6) {
        finished_ = true;
        Director::getInstance().finishTransition(this);
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const {
    float t = duration_ > 0 ? static_cast<float>(std::min(elapsed_ / duration_, 1.0)) : 1.0f;
    // The scenes swap at t = 0.5, exactly when the colour is opaque, so the cut is hidden. At t =
    // 0.25 the outgoing scene shows under alpha 0.5, stored as 127.
    const Scene* shown = t < 0.5f ? outScene_.get() : inScene_.get();
    if (shown) shown->visit(renderer, parentTransform, parentOpacity);
    float alpha = t < 0.5f ? t * 2.0f : (1.0f - t) * 2.0f;
    Size s = Director::getInstance().getVisibleSize();
    Vec2 corners[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    renderer.fillQuad(corners, Color4B(color_, static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)));
}

}  // namespace engine
