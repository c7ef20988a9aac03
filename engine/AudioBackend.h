// What plays the sound the AudioEngine asks for: the SDL_mixer device, or a recorder for headless runs
// and tests. All calls come from the main thread. Volumes are 0..1; the engine has already resolved the
// file through the resource search paths (path is empty when it was not found, already logged).
#pragma once

#include <string>

namespace engine {

struct SoundFile {
    std::string name;  // as the game asked for it ("sound/sound-click.mp3")
    std::string path;  // the file found for it, or empty
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* getName() const = 0;

    virtual void preloadMusic(const SoundFile& file) = 0;
    virtual void playMusic(const SoundFile& file, bool loop, float volume) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // releaseData: also forget the decoded music.
    virtual void stopMusic(bool releaseData) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;

    virtual void preloadEffect(const SoundFile& file) = 0;
    virtual void unloadEffect(const SoundFile& file) = 0;
    // id is the engine's handle for this play; it sounds at the effects volume times gain.
    virtual void playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int id) = 0;
    // Whether the play with this handle is still sounding.
    virtual bool isEffectPlaying(int id) const = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
