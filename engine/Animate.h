// Plays an Animation on a sprite: frame i of n shows from i x delay until the next one, loop after
// loop; the last frame stays when it ends (or the original frame comes back if the animation asks).
// Run on a node that is not a sprite, it only takes its time.
#pragma once

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }
    // The frame shown last (-1 before the first update).
    int getCurrentFrameIndex() const { return currentIndex_; }

private:
    explicit Animate(Animation* animation);
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    int currentIndex_ = -1;
};

}  // namespace engine
