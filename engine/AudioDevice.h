// Where the window's sound comes from: SDL_mixer, which the desktop game keeps in its sound module
// (ModuleAudioBackend, AudioDevice.cpp) and the browser build links in (backend/web/AudioDevice.cpp).
#pragma once

#include <memory>

#include "engine/AudioBackend.h"
#include "engine/MainThreadQueue.h"

namespace engine {

class AudioDevice {
public:
    // Opens the device now; nullptr (and a log line) when it cannot.
    static std::unique_ptr<AudioBackend> openNow();
    // A backend for the device that may open later (the desktop's, after the first frame, through
    // queue, which must outlive it); nullptr (and a log line) when it is known at once that it cannot.
    static std::unique_ptr<AudioBackend> openLater(MainThreadQueue& queue);
};

}  // namespace engine
