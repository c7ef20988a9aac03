// The headless backend's sound, kept as a list of requests.
#include "engine/RecordingAudioBackend.h"

#include <cstddef>

namespace engine {

using Kind = AudioRequest::Kind;

// Returns copies, oldest first, so the result stays valid while more requests come in; an empty
// file name matches every file.
std::vector<AudioRequest> RecordingAudioBackend::requestsOf(Kind kind, const std::string& file) const {
    std::vector<AudioRequest> out;
    for (const auto& r : requests_) {
        if (r.kind == kind && (file.empty() || r.file == file)) out.push_back(r);
    }
    return out;
}

// The reference points into requests_, and the next record() may move or drop entries, so callers
// fill in their extra fields at once.
AudioRequest& RecordingAudioBackend::record(Kind kind, const SoundFile* file) {
    AudioRequest r{kind, {}};
    if (file) {
        r.file = file->name;
        r.found = !file->path.empty();
    }
    // Trimming runs before the push, so the new entry is never shifted after its reference is
    // taken. At 4096 entries the oldest 2048 go, and the push leaves 2049.
    if (requests_.size() >= 2 * kKeptRequests) {
        // Dropped in halves, so that keeping the latest costs little per request.
        size_t drop = requests_.size() - kKeptRequests;
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    requests_.push_back(r);
    return requests_.back();
}

void RecordingAudioBackend::preloadMusic(const SoundFile& file) { record(Kind::PreloadMusic, &file); }

void RecordingAudioBackend::playMusic(const SoundFile& file, bool loop, float volume) {
    auto& r = record(Kind::PlayMusic, &file);
    r.loop = loop;
    r.volume = volume;
    // A file that was not found is still recorded, but it clears the current music, so a later
    // resume cannot report it as playing.
    music_ = file.path.empty() ? std::string() : file.name;
    musicPlaying_ = !music_.empty();
}

void RecordingAudioBackend::pauseMusic() {
    record(Kind::PauseMusic);
    musicPlaying_ = false;
}

void RecordingAudioBackend::resumeMusic() {
    record(Kind::ResumeMusic);
    // After a stop the name is empty, so resuming does not count as playing.
    musicPlaying_ = !music_.empty();
}

void RecordingAudioBackend::stopMusic(bool releaseData) {
    record(Kind::StopMusic).release = releaseData;
    music_.clear();
    musicPlaying_ = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) { record(Kind::MusicVolume).volume = volume; }

void RecordingAudioBackend::preloadEffect(const SoundFile& file) { record(Kind::PreloadEffect, &file); }

void RecordingAudioBackend::unloadEffect(const SoundFile& file) { record(Kind::UnloadEffect, &file); }

void RecordingAudioBackend::playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) {
    auto& r = record(Kind::PlayEffect, &file);
    r.id = id;
    r.loop = loop;
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    // The loudness at the moment of the play: effects volume 0.5 and gain 0.8 give 0.4. A later
    // setEffectsVolume() does not change entries already recorded.
    r.volume = effectsVolume_ * gain;
}

void RecordingAudioBackend::stopEffect(int id) { record(Kind::StopEffect).id = id; }

void RecordingAudioBackend::stopAllEffects() { record(Kind::StopAllEffects); }

void RecordingAudioBackend::pauseAllEffects() { record(Kind::PauseAllEffects); }

void RecordingAudioBackend::resumeAllEffects() { record(Kind::ResumeAllEffects); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record(Kind::EffectsVolume).volume = volume;
}

}  // namespace engine
