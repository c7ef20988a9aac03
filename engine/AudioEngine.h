// Background music and sound effects.
//
// AudioEngine::getInstance() is the game's one; its state is an ordinary object, so a test can make
// its own. File names are resources ("sound/go.mp3") found through FileUtils' search paths; a file that
// is found nowhere is a log line naming it and plays nothing. What actually plays the sound is a
// backend: the SDL_mixer device (useMixerBackend, or startMixerBackend to open it in the background)
// or a recorder that plays nothing and keeps every request (useRecordingBackend, the default, for
// headless runs and tests). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/AudioBackend.h"

namespace engine {

class RecordingAudioBackend;

class AudioEngine {
public:
    static AudioEngine& getInstance();

    // Starts with the recording backend.
    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the audio device; when it cannot be opened, logs and keeps (or takes) the recording
    // backend. Returns whether the device is in use.
    bool useMixerBackend();
    // Takes the device's backend at once and opens the device in the background, after the game's
    // first frame (the desktop's sound module, see ModuleAudioBackend): what is asked meanwhile plays,
    // in order, once the device is open; without a device, a log line and the game plays silent. The
    // browser build opens the device at once, as useMixerBackend (AudioDevice).
    void startMixerBackend();
    void useRecordingBackend();
    // Replaces the backend (the old one stops everything); volumes carry over.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& getBackend() { return *backend_; }
    // The recorder when it is the backend, else nullptr.
    RecordingAudioBackend* getRecording() const;
    // Back to a new engine's state: recording backend, full volumes, nothing playing.
    void reset();

    // --- music ------------------------------------------------------------------------------------
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const;
    // 0..1 (clamped).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // --- effects ----------------------------------------------------------------------------------
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // Returns the play's handle (from 1), or 0 when the file was not found. Pitch is ignored by the
    // mixer backend; pan is -1 (left) .. 1 (right); gain multiplies the effects volume.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    void stopEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

private:
    SoundFile resolve(const std::string& file) const;
    // The device when there is one, else the recorder; whether there is one.
    bool use(std::unique_ptr<AudioBackend> device);

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    int nextEffectId_ = 1;
};

}  // namespace engine
