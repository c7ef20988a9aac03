// The desktop's sound device: SDL_mixer in the game's sound module (engine/modules/), which keeps the
// mixer's codecs and everything they load out of the program's start-up.
//
// openLater() gives a backend at once and loads the module in the background (ModuleLoader, after the
// StartGate); the device then opens on the main thread, at the start of the next frame (or at the
// next request, whichever comes first). Everything asked
// before that is kept and handed to the device in order once it is open, so music started on the
// loading screen plays and no effect is lost (a one-shot effect sounds once the device is open). When
// there is no module or no device, that is a log line and the requests go to a recorder: the game
// plays silent. Main thread only, like every backend.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/LoadableModule.h"
#include "engine/MainThreadQueue.h"
#include "engine/ModuleHost.h"
#include "engine/ModuleLoader.h"

namespace engine {

class ModuleAudioBackend : public AudioBackend {
public:
    // Loads the module and opens the device now, on this thread; nullptr and a log line when either fails.
    static std::unique_ptr<ModuleAudioBackend> openNow();
    // See above; the device opens through `queue`, which must outlive the backend. `fileName`: the
    // module's.
    static std::unique_ptr<ModuleAudioBackend> openLater(MainThreadQueue& queue,
                                                         const std::string& fileName = kSoundModuleFile);
    ~ModuleAudioBackend() override;

    // Whether the device (or, without one, the recorder) has taken over.
    bool isReady() const { return device_ != nullptr; }

    const char* getName() const override { return device_ ? device_->getName() : "loading"; }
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
    using Request = std::function<void(AudioBackend&)>;

    ModuleAudioBackend() = default;
    // Once the module's load has ended: opens the device from it (or takes the recorder) and hands it
    // what waited.
    void arriveIfLoaded();
    // Opens the device from module; false when it cannot, with why in error unless the module told it.
    bool openDevice(std::shared_ptr<LoadableModule> module, std::string& error);
    // To the device, or kept for it.
    void ask(Request request);

    std::shared_ptr<LoadableModule> module_;  // before the device it made, so that it closes after
    std::unique_ptr<AudioBackend> device_;
    std::vector<Request> waiting_;
    bool musicPlaying_ = false;  // while waiting: as the device will see it
    bool musicPaused_ = false;
    std::unique_ptr<ModuleLoader> loader_;  // last, so that it ends first
};

}  // namespace engine
