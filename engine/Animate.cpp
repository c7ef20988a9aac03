// The frame animation action.
#include "engine/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace engine {

RefPtr<Animate> Animate::create(Animation* animation) { return RefPtr<Animate>(new Animate(animation)); }

// A null animation is replaced by an empty one, so the duration is 0 and the other methods can use
// animation_ without a null check.
Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->getDuration() : 0.0f), animation_(animation ? animation : Animation::create().get()) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update after a start sets a frame, even when that frame
    // is number 0.
    currentIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && animation_->getRestoreOriginalFrame() && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    ActionInterval::stop();
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (frames.empty() || !sprite) return;
    const size_t n = frames.size();
    // The run is cut into frames x loops equal steps, with 0 loops taken as 1. With 4 frames and 2
    // loops, total is 8: t = 0.5 gives step 4, which is frame 0 of the second loop. At t = 1 the
    // floor gives 8, capped to 7, so the last frame stays.
    const size_t total = n * std::max(1u, animation_->getLoops());
    size_t step = std::min(static_cast<size_t>(std::floor(t * static_cast<float>(total))), total - 1);
    int index = static_cast<int>(step % n);
    if (index != currentIndex_) {
        currentIndex_ = index;
        sprite->setSpriteFrame(frames[index]);
    }
}

}  // namespace engine
