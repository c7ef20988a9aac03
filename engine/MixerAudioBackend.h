// The `sdl` backend's sound, through SDL_mixer: music streamed (MP3, WAV, OGG as the library allows),
// effects decoded once and kept, each play on a free mixing channel with its own volume and pan.
//
// Implements: music play / loop / pause / resume / stop / volume, effect preload / play / loop / stop /
// pause / resume / volume / pan. Not implemented: pitch (SDL_mixer has no resampling per channel; a
// pitch other than 1 plays at the normal pitch).
#pragma once

#include <memory>

#include "engine/AudioBackend.h"

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    // Opens the audio device; nullptr (and a log line) when it cannot be opened.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    const char* getName() const override { return "sdl_mixer"; }
    void preloadMusic(const SoundFile& file) override;
    void playMusic(const SoundFile& file, bool loop, float volume) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    void preloadEffect(const SoundFile& file) override;
    void unloadEffect(const SoundFile& file) override;
    void playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    bool isEffectPlaying(int id) const override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    struct Impl;
    explicit MixerAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
