#include "engine/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kChannels = 16;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

struct MusicDeleter {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};
struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
struct RWopsCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RWopsPtr = std::unique_ptr<SDL_RWops, RWopsCloser>;

#ifdef __linux__  // ALSA is Linux's; a browser has no libraries to load either
// ALSA's library prints its own complaints to the terminal while SDL probes for a sound card ("ALSA
// lib confmisc.c: cannot find card '0'" and more) on a machine without one. Its error handler is
// pointed at the debug log instead, in the very library SDL loads (one copy per process), which stays
// loaded for the rest of the run so the handler is never left dangling.
void alsaToDebugLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logDebug("audio: ALSA %s:%d (%s) %s%s%s", file ? file : "?", line, function ? function : "?", text,
             err ? ": " : "", err ? std::to_string(err).c_str() : "");
}

void quietAlsa() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;  // no ALSA here: nothing to quieten
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&alsaToDebugLog);
}
#else
void quietAlsa() {}
#endif

// The opened device: SDL's audio subsystem, the decoders and the mixer, closed in reverse order.
class MixerDevice {
public:
    static std::unique_ptr<MixerDevice> open() {
        std::unique_ptr<MixerDevice> d(new MixerDevice());
        quietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: cannot start SDL audio: %s", SDL_GetError());
            return nullptr;
        }
        d->audio_ = true;
        int decoders = Mix_Init(MIX_INIT_MP3);
        d->decoders_ = decoders != 0;
        if (!(decoders & MIX_INIT_MP3)) log("audio: no MP3 decoder: %s", Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logDebug("audio: cannot open the audio device: %s", Mix_GetError());
            return nullptr;
        }
        d->opened_ = true;
        Mix_AllocateChannels(kChannels);
        return d;
    }
    ~MixerDevice() {
        if (opened_) Mix_CloseAudio();
        if (decoders_) Mix_Quit();
        if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    MixerDevice() = default;
    bool audio_ = false;
    bool decoders_ = false;
    bool opened_ = false;
};

}  // namespace

struct MixerAudioBackend::Impl {
    // Declared first so that it closes last, after every sound below is freed.
    std::unique_ptr<MixerDevice> device;
    std::map<std::string, MusicPtr> music;
    std::string currentMusic;  // path
    std::map<std::string, ChunkPtr> chunks;
    std::vector<int> channelIds = std::vector<int>(kChannels, 0);  // the play each channel holds
    std::vector<float> channelGains = std::vector<float>(kChannels, 1.0f);
    float effectsVolume = 1.0f;

    Mix_Music* loadMusic(const SoundFile& file) {
        if (file.path.empty()) return nullptr;
        auto it = music.find(file.path);
        if (it != music.end()) return it->second.get();
        MusicPtr m(Mix_LoadMUS(file.path.c_str()));
        if (!m) {
            log("audio: cannot read music %s: %s", file.name.c_str(), Mix_GetError());
            return nullptr;
        }
        return music.emplace(file.path, std::move(m)).first->second.get();
    }

    Mix_Chunk* loadChunk(const SoundFile& file) {
        if (file.path.empty()) return nullptr;
        auto it = chunks.find(file.path);
        if (it != chunks.end()) return it->second.get();
        // The file is closed here, not by the decoder: on some unreadable data the library leaves it open.
        RWopsPtr rw(SDL_RWFromFile(file.path.c_str(), "rb"));
        ChunkPtr c(rw ? Mix_LoadWAV_RW(rw.get(), 0) : nullptr);
        if (!c) {
            log("audio: cannot read sound %s: %s", file.name.c_str(), Mix_GetError());
            return nullptr;
        }
        return chunks.emplace(file.path, std::move(c)).first->second.get();
    }

    int channelOf(int id) const {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (channelIds[ch] == id && Mix_Playing(ch)) return ch;
        }
        return -1;
    }
};

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    auto device = MixerDevice::open();
    if (!device) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->device = std::move(device);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::move(impl)));
}

MixerAudioBackend::MixerAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

// --- music ----------------------------------------------------------------------------------------

void MixerAudioBackend::preloadMusic(const SoundFile& file) { impl_->loadMusic(file); }

void MixerAudioBackend::playMusic(const SoundFile& file, bool loop, float volume) {
    Mix_Music* m = impl_->loadMusic(file);
    if (!m) return;
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        log("audio: cannot play music %s: %s", file.name.c_str(), Mix_GetError());
        return;
    }
    impl_->currentMusic = file.path;
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void MixerAudioBackend::stopMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData) impl_->music.erase(impl_->currentMusic);
    impl_->currentMusic.clear();
}

void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }

bool MixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

// --- effects --------------------------------------------------------------------------------------

void MixerAudioBackend::preloadEffect(const SoundFile& file) { impl_->loadChunk(file); }

void MixerAudioBackend::unloadEffect(const SoundFile& file) {
    // Freeing a chunk halts the channels playing it.
    impl_->chunks.erase(file.path);
}

void MixerAudioBackend::playEffect(int id, const SoundFile& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // see the header: not supported
    Mix_Chunk* chunk = impl_->loadChunk(file);
    if (!chunk) return;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        log("audio: no free channel for %s: %s", file.name.c_str(), Mix_GetError());
        if (ch >= 0) Mix_HaltChannel(ch);
        return;
    }
    impl_->channelIds[ch] = id;
    impl_->channelGains[ch] = gain;
    Mix_Volume(ch, mixVolume(impl_->effectsVolume * gain));
    pan = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(ch, left, right);
}

bool MixerAudioBackend::isEffectPlaying(int id) const { return id > 0 && impl_->channelOf(id) >= 0; }

void MixerAudioBackend::stopEffect(int id) {
    int ch = impl_->channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

void MixerAudioBackend::stopAllEffects() { Mix_HaltChannel(-1); }

void MixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }

void MixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudioBackend::setEffectsVolume(float volume) {
    impl_->effectsVolume = volume;
    for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, mixVolume(volume * impl_->channelGains[ch]));
}

}  // namespace engine
