// Picture decoding and encoding through SDL2_image.
#include "engine/backend/SdlImage.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace engine::sdlimage {

namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
}  // namespace

void ensureInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

SurfacePtr toRGBA32(SDL_Surface* surface) {
    if (!surface) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
}

SurfacePtr decode(const void* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
    ensureInitialised();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    SurfacePtr raw(IMG_Load_RW(rw, 1));
    if (!raw) return nullptr;
    if (raw->format->format == SDL_PIXELFORMAT_RGBA32) return raw;
    return toRGBA32(raw.get());
}

SurfacePtr decodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size());
}

SurfacePtr createBlank(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

bool isOpaque(const SDL_Surface* surface) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Amask == 0) return false;
    const uint32_t mask = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & mask) != mask) return false;
        }
    }
    return true;
}

bool save(SDL_Surface* surface, const std::string& path) {
    if (!surface) {
        log("cannot save %s: no pixels", path.c_str());
        return false;
    }
    ensureInitialised();
    int rc = -1;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) {
        rc = IMG_SaveJPG(surface, path.c_str(), 90);
    } else {
        rc = IMG_SavePNG(surface, path.c_str());
    }
    if (rc != 0) {
        log("cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine::sdlimage
