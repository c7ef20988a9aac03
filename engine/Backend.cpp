// The backend factory and what every backend shares.
#include "engine/Backend.h"

#include "engine/Log.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/backend/SdlBackend.h"

namespace engine {

std::unique_ptr<Backend> Backend::create(BackendKind kind) {
    switch (kind) {
        case BackendKind::Headless: return std::make_unique<HeadlessBackend>();
        case BackendKind::Sdl: return std::make_unique<SdlBackend>();
    }
    // Reached only when kind holds a value outside the two enumerators, since both cases return.
    return nullptr;
}

std::optional<BackendKind> Backend::kindFromName(const std::string& name) {
    // The match is exact and case-sensitive, so "SDL" gives nullopt.
    if (name == "sdl") return BackendKind::Sdl;
    if (name == "headless") return BackendKind::Headless;
    return std::nullopt;
}

// Needs a finished drawFrame, whose picture it captures; false means either nothing could be read
// or the file write failed.
bool Backend::saveFrame(const std::string& path) {
    RefPtr<Texture2D> frame = captureFrame();
    if (!frame) {
        log("cannot save the frame to %s", path.c_str());
        return false;
    }
    return frame->saveToFile(path);
}

}  // namespace engine
