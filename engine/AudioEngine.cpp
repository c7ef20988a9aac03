/*
 * Turns the game's music and effect requests into calls on one backend, which is a sound device or
 * a recorder. File names are resolved to paths on the way, and volumes are clamped and remembered
 * here so that they survive a change of backend. Each change goes through setBackend, which
 * ignores null, and the constructors install a recorder when they are given nothing; backend_ is
 * therefore set from construction on, and the methods call it unchecked.
 */
#include "engine/AudioEngine.h"

#include <algorithm>

#include "engine/AudioDevice.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/RecordingAudioBackend.h"

namespace engine {

AudioEngine& AudioEngine::getInstance() {
    // Never destroyed: the device stays open until the process ends.
    static AudioEngine* instance = new AudioEngine();
    return *instance;
}

AudioEngine::AudioEngine() : AudioEngine(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) {
    setBackend(backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>());
}

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // Null only on the call from the constructor. Later the old backend is silenced before it is
    // destroyed, and only the volumes pass to the new one: music that was playing does not start
    // again.
    if (backend_) {
        backend_->stopAllEffects();
        backend_->stopMusic(true);
    }
    backend_ = std::move(backend);
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

bool AudioEngine::useMixerBackend() { return use(AudioDevice::openNow()); }

// The result is not needed here, because use() has already logged and fallen back to a recorder
// when there is no device.
void AudioEngine::startMixerBackend() { use(AudioDevice::openLater(MainThreadQueue::getInstance())); }

bool AudioEngine::use(std::unique_ptr<AudioBackend> device) {
    if (device) {
        setBackend(std::move(device));
        return true;
    }
    log("audio: no sound device; sound requests are recorded and not played");
    // A recorder already in place is kept, along with the requests it holds; any other backend is
    // replaced by a new one.
    if (!getRecording()) useRecordingBackend();
    return false;
}

void AudioEngine::useRecordingBackend() { setBackend(std::make_unique<RecordingAudioBackend>()); }

RecordingAudioBackend* AudioEngine::getRecording() const { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

void AudioEngine::reset() {
    // The volumes are set first because useRecordingBackend hands them to the new recorder.
    musicVolume_ = effectsVolume_ = 1.0f;
    nextEffectId_ = 1;
    useRecordingBackend();
}

SoundFile AudioEngine::resolve(const std::string& file) const {
    SoundFile f{file, FileUtils::getInstance().fullPathForFilename(file)};
    if (f.path.empty()) log("audio: sound file not found: %s", file.c_str());
    return f;
}

// --- music ----------------------------------------------------------------------------------------

void AudioEngine::preloadBackgroundMusic(const std::string& file) { backend_->preloadMusic(resolve(file)); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(resolve(file), loop, musicVolume_);
}

void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }

void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }

void AudioEngine::stopBackgroundMusic(bool releaseData) { backend_->stopMusic(releaseData); }

bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_);
}

// --- effects --------------------------------------------------------------------------------------

void AudioEngine::preloadEffect(const std::string& file) { backend_->preloadEffect(resolve(file)); }

void AudioEngine::unloadEffect(const std::string& file) {
    // Looks the path up without resolve(), so unloading a file that cannot be found logs nothing.
    backend_->unloadEffect({file, FileUtils::getInstance().fullPathForFilename(file)});
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    SoundFile f = resolve(file);
    // A missing file gets 0 and uses up no number: found, missing, found returns 1, 0, 2. The
    // backend is called in either case, with an empty path for the missing file.
    int id = f.path.empty() ? 0 : nextEffectId_++;
    backend_->playEffect(id, f, loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::max(gain, 0.0f));
    return id;
}

void AudioEngine::stopEffect(int id) { backend_->stopEffect(id); }

void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }

void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }

void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
