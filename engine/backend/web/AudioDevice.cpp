// In a browser SDL_mixer is linked in: the device opens at once.
#include "engine/AudioDevice.h"

#include "engine/MixerAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> AudioDevice::openNow() { return MixerAudioBackend::open(); }

std::unique_ptr<AudioBackend> AudioDevice::openLater(MainThreadQueue&) { return openNow(); }

}  // namespace engine
