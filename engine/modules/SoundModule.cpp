// The game's sound module: the SDL_mixer device behind the engine's AudioBackend (ModuleHost.h).
#include <type_traits>

#include "engine/MixerAudioBackend.h"
#include "engine/ModuleHost.h"
#include "engine/modules/ModuleLog.h"

extern "C" __attribute__((visibility("default"))) void nubo_open_sound_v1(const engine::ModuleHost& host,
                                                                         std::unique_ptr<engine::AudioBackend>& device) {
    engine::useHostLog(host);
    device = engine::MixerAudioBackend::open();
}


// The entry has the type the game calls it through.
static_assert(std::is_same_v<decltype(nubo_open_sound_v1), engine::OpenSoundModule>);
