/*
 * Hands both ways of opening the sound device, now or later, straight to ModuleAudioBackend.
 */
#include "engine/AudioDevice.h"

#include "engine/ModuleAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> AudioDevice::openNow() { return ModuleAudioBackend::openNow(); }

std::unique_ptr<AudioBackend> AudioDevice::openLater(MainThreadQueue& queue) {
    return ModuleAudioBackend::openLater(queue);
}

}  // namespace engine
