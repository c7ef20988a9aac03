// Frame animation data.
#include "engine/Animation.h"

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

RefPtr<Animation> Animation::create() { return RefPtr<Animation>(new Animation()); }

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames, float delayPerUnit,
                                                    unsigned loops) {
    RefPtr<Animation> a(new Animation());
    // Null entries are dropped by addSpriteFrame, so frames_ may end up shorter than the list
    // passed in, and the duration with it.
    for (const auto& f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

void Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        log("Animation: no sprite frame named %s", name.c_str());
        return;
    }
    addSpriteFrame(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    RefPtr<SpriteFrame> frame = SpriteFrame::create(file);
    if (!frame) {
        log("Animation: no picture %s", file.c_str());
        return;
    }
    addSpriteFrame(frame);
}

// Computed from the current values at each call: 4 frames at 0.1 s with 2 loops last 0.8 s.
// Animate passes it to its base class in its constructor, so changing the frames, delay or loops
// later does not alter the length an existing action was given.
float Animation::getDuration() const { return static_cast<float>(frames_.size()) * delayPerUnit_ * loops_; }

}  // namespace engine
