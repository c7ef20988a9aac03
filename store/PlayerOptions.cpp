// The player's options over the key-value store.
#include "store/PlayerOptions.h"

#include <algorithm>

#include "engine/Log.h"

namespace nubo {

// Reads and writes the options straight in the key-value store and holds no copy, so a getter sees
// what was last set. Volume steps are clamped both ways, and every setter ends in save().
bool PlayerOptions::isSoundOn() const { return store_.getBoolForKey(kSoundOnKey, true); }

void PlayerOptions::setSoundOn(bool on) {
    store_.setBoolForKey(kSoundOnKey, on);
    save();
}

int PlayerOptions::steps(const char* key) const {
    // A stored 25 reads as 10 and -3 as 0.
    return std::clamp(store_.getIntegerForKey(key, kVolumeSteps), 0, kVolumeSteps);
}

void PlayerOptions::setSteps(const char* key, int steps) {
    store_.setIntegerForKey(key, std::clamp(steps, 0, kVolumeSteps));
    save();
}

int PlayerOptions::musicSteps() const { return steps(kMusicKey); }

void PlayerOptions::setMusicSteps(int steps) { setSteps(kMusicKey, steps); }

int PlayerOptions::effectsSteps() const { return steps(kEffectsKey); }

void PlayerOptions::setEffectsSteps(int steps) { setSteps(kEffectsKey, steps); }

float PlayerOptions::musicVolume() const {
    // The cast comes before the division, so 7 steps give 0.7 and not 0. Switching the sound off
    // leaves the steps stored, ready for when it is on again.
    return isSoundOn() ? static_cast<float>(musicSteps()) / kVolumeSteps : 0.0f;
}

float PlayerOptions::effectsVolume() const {
    return isSoundOn() ? static_cast<float>(effectsSteps()) / kVolumeSteps : 0.0f;
}

bool PlayerOptions::isReducedMotion() const { return store_.getBoolForKey(kReducedMotionKey, false); }

void PlayerOptions::setReducedMotion(bool on) {
    store_.setBoolForKey(kReducedMotionKey, on);
    save();
}

void PlayerOptions::save() {
    // A failed write is only logged; the setters report nothing to their callers.
    if (!store_.flush()) engine::log("options: the settings file could not be written; the change holds until the game ends");
}

}  // namespace nubo
