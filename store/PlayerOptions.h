// The player's options, kept in the engine's key-value store (UserDefault.plist in the settings
// folder): whether there is sound at all (the boolean "volume", the home screen's switch and the M
// key), the music and the effects volume in steps, and reduced motion. Fullscreen is the window's and
// lives with it (engine::GLView). Each setter writes the file at once, so an option survives a crash
// as well as a restart. Main thread only.
#pragma once

#include "engine/UserDefault.h"

namespace nubo {

class PlayerOptions {
public:
    static constexpr const char* kSoundOnKey = "volume";
    static constexpr const char* kMusicKey = "music_volume";
    static constexpr const char* kEffectsKey = "effects_volume";
    static constexpr const char* kReducedMotionKey = "reduced_motion";
    static constexpr int kVolumeSteps = 10;  // a volume is 0 .. kVolumeSteps; full when never set

    // The options of the game's own store.
    static PlayerOptions game() { return PlayerOptions(engine::UserDefault::getInstance()); }
    explicit PlayerOptions(engine::UserDefault& store) : store_(store) {}

    bool isSoundOn() const;
    void setSoundOn(bool on);
    // Clamped to 0 .. kVolumeSteps (a file edited by hand may hold anything).
    int musicSteps() const;
    void setMusicSteps(int steps);
    int effectsSteps() const;
    void setEffectsSteps(int steps);
    // What the audio plays at, 0..1: the steps, or nothing while the sound is off.
    float musicVolume() const;
    float effectsVolume() const;

    // No animated board shifts, tile turns, particles, screen transitions or pulsing buttons; the
    // play itself (its timing included) stays the same, so a run recorded either way replays either way.
    bool isReducedMotion() const;
    void setReducedMotion(bool on);

private:
    int steps(const char* key) const;
    void setSteps(const char* key, int steps);
    void save();

    engine::UserDefault& store_;
};

}  // namespace nubo
