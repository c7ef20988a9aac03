// The headless backend's sound: plays nothing and keeps the requests, in order, for tests and for a
// look at what a headless run would have played. Music counts as playing from play to pause or stop.
// Only the latest requests are kept (at least kKeptRequests), so a run of hours does not grow.
#pragma once

#include <string>
#include <vector>

#include "engine/AudioBackend.h"

namespace engine {

struct AudioRequest {
    enum class Kind {
        PreloadMusic, PlayMusic, PauseMusic, ResumeMusic, StopMusic, MusicVolume,
        PreloadEffect, UnloadEffect, PlayEffect, StopEffect, StopAllEffects, PauseAllEffects, ResumeAllEffects,
        EffectsVolume,
    };
    Kind kind;
    std::string file;  // the name asked for; empty for requests without a file
    bool found = false;  // whether the file was found
    bool loop = false;
    float volume = 0.0f;  // the volume set, or the one the sound plays at (effects: volume times gain)
    float gain = 1.0f;
    int id = 0;           // effects: the play's handle
    float pitch = 1.0f;
    float pan = 0.0f;
    bool release = false;  // StopMusic: the decoded music was let go too
};

class RecordingAudioBackend : public AudioBackend {
public:
    static constexpr size_t kKeptRequests = 2048;

    // The latest requests, oldest first: at least the last kKeptRequests, at most twice as many.
    const std::vector<AudioRequest>& getRequests() const { return requests_; }
    // The requests of one kind (for one file, when given).
    std::vector<AudioRequest> requestsOf(AudioRequest::Kind kind, const std::string& file = "") const;
    void clear() { requests_.clear(); }
    const std::string& getCurrentMusic() const { return music_; }

    const char* getName() const override { return "recording"; }
    void preloadMusic(const SoundFile& file) override;
    void playMusic(const SoundFile& file, bool loop, float volume) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void preloadEffect(const SoundFile& file) override;
    void unloadEffect(const SoundFile& file) override;
    void playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    bool isEffectPlaying(int) const override { return false; }  // it plays nothing
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    AudioRequest& record(AudioRequest::Kind kind, const SoundFile* file = nullptr);

    std::vector<AudioRequest> requests_;
    std::string music_;  // the music last played, until stopped
    bool musicPlaying_ = false;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
