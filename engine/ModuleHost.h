// The boundary between the game and its own loadable modules (engine/modules/: the sound device over
// SDL_mixer, the HTTP transport over libcurl), which keep those libraries and everything they load
// out of the program's start-up. A module is built with the game, from the same sources, so C++ types
// cross the boundary; an entry point's name carries the boundary's version, so a module left from
// another build is refused (its entry is not found) rather than called.
#pragma once

#include <memory>

#include "engine/AudioBackend.h"
#include "engine/HttpTransport.h"
#include "engine/Log.h"

namespace engine {

// What the game lends a module: the game's log (the module writes no line of its own).
struct ModuleHost {
    void (*log)(LogLevel level, const char* line) = nullptr;
};

// The sound module: opens the audio device (nullptr in `device`, and a log line, when it cannot).
inline constexpr char kSoundModuleFile[] = "nubo-sound-mixer.so";
inline constexpr char kSoundModuleEntry[] = "nubo_open_sound_v1";
using OpenSoundModule = void(const ModuleHost& host, std::unique_ptr<AudioBackend>& device);

// The HTTP module: starts a transport whose completions go to `onComplete` (nullptr when it cannot).
inline constexpr char kHttpModuleFile[] = "nubo-http-curl.so";
inline constexpr char kHttpModuleEntry[] = "nubo_open_http_v1";
using OpenHttpModule = void(const ModuleHost& host, HttpTransport::Completion onComplete,
                            std::unique_ptr<HttpTransport>& transport);

// The host the game hands its modules.
const ModuleHost& gameModuleHost();

}  // namespace engine
