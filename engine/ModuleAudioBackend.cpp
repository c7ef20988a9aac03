/*
 * Forwards sound requests to a device backend that a loadable module creates. openNow() returns a
 * backend only once it has its device; openLater() returns at once, and ask() queues requests in
 * waiting_ until arriveIfLoaded() installs a device and replays them in order. State queries
 * cannot wait, so until then music is answered from musicPlaying_ and musicPaused_, and effects
 * count as not playing.
 */
#include "engine/ModuleAudioBackend.h"

#include <utility>

#include "engine/Log.h"
#include "engine/RecordingAudioBackend.h"

namespace engine {

std::unique_ptr<ModuleAudioBackend> ModuleAudioBackend::openNow() {
    std::string error;
    std::unique_ptr<ModuleAudioBackend> backend(new ModuleAudioBackend());
    if (!backend->openDevice(LoadableModule::open(kSoundModuleFile, error), error)) {
        if (!error.empty()) log("audio: %s", error.c_str());
        return nullptr;
    }
    return backend;
}

std::unique_ptr<ModuleAudioBackend> ModuleAudioBackend::openLater(MainThreadQueue& queue, const std::string& fileName) {
    std::unique_ptr<ModuleAudioBackend> backend(new ModuleAudioBackend());
    ModuleAudioBackend* self = backend.get();
    // The lambda holds a plain pointer to the backend. Moving the returned unique_ptr does not
    // disturb it, but the callback must not run once the backend is destroyed.
    backend->loader_ = std::make_unique<ModuleLoader>(fileName, queue, [self] { self->arriveIfLoaded(); });
    return backend;
}

ModuleAudioBackend::~ModuleAudioBackend() = default;

bool ModuleAudioBackend::openDevice(std::shared_ptr<LoadableModule> module, std::string& error) {
    if (!module) return false;
    auto* open = module->entry<OpenSoundModule>(kSoundModuleEntry, error);
    if (!open) return false;
    std::unique_ptr<AudioBackend> device;
    open(gameModuleHost(), device);
    if (!device) return false;  // the module said why
    logDebug("audio: %s opened from %s", device->getName(), module->path().c_str());
    // The device's code lives in the module, so the module has to stay loaded for as long as
    // device_ exists.
    module_ = std::move(module);
    device_ = std::move(device);
    return true;
}

void ModuleAudioBackend::arriveIfLoaded() {
    std::shared_ptr<LoadableModule> module;
    std::string error;
    // Both the loader's callback and ask() come here, so whichever is first after loading installs
    // the device. Once device_ is set, later calls stop at this line and nothing is replayed
    // twice.
    if (device_ || !loader_ || !loader_->take(module, error)) return;
    if (!openDevice(std::move(module), error)) {
        log("audio: %s; sound requests are recorded and not played", error.empty() ? "no sound device" : error.c_str());
        device_ = std::make_unique<RecordingAudioBackend>();
    }
    std::vector<Request> waiting;
    // The queue is emptied before the replay, and device_ is already set, so a request made
    // meanwhile goes straight to the device and cannot alter the list being walked.
    waiting.swap(waiting_);
    for (auto& request : waiting) request(*device_);
}

void ModuleAudioBackend::ask(Request request) {
    // Checking for arrival first keeps the order: with a preload and a play queued, a stop asked
    // for now runs after both.
    arriveIfLoaded();
    if (device_) {
        request(*device_);
    } else {
        waiting_.push_back(std::move(request));
    }
}

// --- music ----------------------------------------------------------------------------------------

void ModuleAudioBackend::preloadMusic(const SoundFile& file) {
    // The file is captured by value because the request may run long after the caller's reference
    // has ended.
    ask([file](AudioBackend& b) { b.preloadMusic(file); });
}

void ModuleAudioBackend::playMusic(const SoundFile& file, bool loop, float volume) {
    // The flags matter only until a device exists. An empty path names nothing to play, so it does
    // not count as playing music.
    if (!device_ && !file.path.empty()) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
    ask([file, loop, volume](AudioBackend& b) { b.playMusic(file, loop, volume); });
}

void ModuleAudioBackend::pauseMusic() {
    musicPaused_ = true;
    ask([](AudioBackend& b) { b.pauseMusic(); });
}

void ModuleAudioBackend::resumeMusic() {
    musicPaused_ = false;
    ask([](AudioBackend& b) { b.resumeMusic(); });
}

void ModuleAudioBackend::stopMusic(bool releaseData) {
    musicPlaying_ = false;
    ask([releaseData](AudioBackend& b) { b.stopMusic(releaseData); });
}

void ModuleAudioBackend::setMusicVolume(float volume) {
    ask([volume](AudioBackend& b) { b.setMusicVolume(volume); });
}

bool ModuleAudioBackend::isMusicPlaying() const {
    // Before the device arrives, play then pause gives true and not true, so false; a resume makes
    // it true again.
    return device_ ? device_->isMusicPlaying() : musicPlaying_ && !musicPaused_;
}

// --- effects --------------------------------------------------------------------------------------

void ModuleAudioBackend::preloadEffect(const SoundFile& file) {
    ask([file](AudioBackend& b) { b.preloadEffect(file); });
}

void ModuleAudioBackend::unloadEffect(const SoundFile& file) {
    ask([file](AudioBackend& b) { b.unloadEffect(file); });
}

void ModuleAudioBackend::playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) {
    ask([=](AudioBackend& b) { b.playEffect(id, file, loop, pitch, pan, gain); });
}

void ModuleAudioBackend::stopEffect(int id) {
    // The id comes from the caller, not the device, so a stop queued behind its play still matches
    // it on replay.
    ask([id](AudioBackend& b) { b.stopEffect(id); });
}

bool ModuleAudioBackend::isEffectPlaying(int id) const { return device_ && device_->isEffectPlaying(id); }

void ModuleAudioBackend::stopAllEffects() {
    ask([](AudioBackend& b) { b.stopAllEffects(); });
}

void ModuleAudioBackend::pauseAllEffects() {
    ask([](AudioBackend& b) { b.pauseAllEffects(); });
}

void ModuleAudioBackend::resumeAllEffects() {
    ask([](AudioBackend& b) { b.resumeAllEffects(); });
}

void ModuleAudioBackend::setEffectsVolume(float volume) {
    ask([volume](AudioBackend& b) { b.setEffectsVolume(volume); });
}

}  // namespace engine
