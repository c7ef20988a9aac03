// Picture decoding and encoding through SDL2_image.
#include "engine/backend/SdlImage.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace engine::sdlimage {

namespace {
// Turns encoded picture bytes into RGBA32 surfaces, prepares such pixels for upload and writes
// surfaces to disk. Files are read whole into memory and take the same path as bytes, converting
// only when the codec delivers another layout. The one piece of shared state is the once flag
// guarding codec start-up, which decoding and saving both pass first.
bool endsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    // Compared from the last character back. Only the name is lowered, so the suffix must be given
    // in lower case: "A.JPG" matches ".jpg".
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
}  // namespace

void ensureInitialised() {
    static std::once_flag once;
    // Threads arriving together wait here until the first has finished loading.
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

SurfacePtr toRGBA32(SDL_Surface* surface) {
    if (!surface) return nullptr;
    // The result is a new surface; the one passed in still belongs to the caller.
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
}

SurfacePtr decode(const void* data, size_t size) {
    // SDL takes the size as an int, hence the upper limit. An empty file ends here too.
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
    ensureInitialised();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    // The 1 makes SDL_image close the stream even when loading fails, so no path below frees it.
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
    // With a zero alpha mask the test below could never fail, and every such surface would pass as
    // opaque.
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

namespace {
// Four pixels at once (SSE2 on x86-64; the compiler splits it where there is no vector unit).
using Quad = uint32_t __attribute__((vector_size(16)));

template <typename Pixels>
Pixels swapRedAndBlue(Pixels p) {
    // Alpha and green stay put while the outer two colour bytes trade places: 0x80402010 becomes
    // 0x80102040.
    return (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
}
}  // namespace

bool copyToARGB8888(const SDL_Surface& rgba, void* out, int pitch, bool& opaque) {
    // RGBA32 in memory is the packed ABGR8888 on this machine's byte order; ARGB8888 swaps its R and B.
    if (rgba.format->format != SDL_PIXELFORMAT_RGBA32 || rgba.format->BytesPerPixel != 4) return false;
    // Starts as all ones and is ANDed with each pixel, so a bit cleared by one pixel stays
    // cleared.
    Quad alpha = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    uint32_t lastAlpha = 0xffffffffu;
    const auto width = static_cast<size_t>(rgba.w);
    // A width of 10 gives 8 here; the last two pixels go singly, so no read or write passes the
    // row's end.
    const size_t quads = width / 4 * 4;
    for (int y = 0; y < rgba.h; ++y) {
        const auto* from = static_cast<const uint8_t*>(rgba.pixels) + static_cast<size_t>(y) * rgba.pitch;
        auto* to = static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch;
        for (size_t x = 0; x < quads; x += 4) {
            Quad p;
            // Copied through memcpy because a row need not start on the 16-byte boundary a Quad
            // expects.
            std::memcpy(&p, from + x * 4, sizeof p);
            alpha &= p;
            const Quad q = swapRedAndBlue(p);
            std::memcpy(to + x * 4, &q, sizeof q);
        }
        for (size_t x = quads; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, from + x * 4, sizeof p);
            lastAlpha &= p;
            const uint32_t q = swapRedAndBlue(p);
            std::memcpy(to + x * 4, &q, sizeof q);
        }
    }
    // Folds the four lanes and the leftover pixels into one word; its top byte is 0xff only if
    // every alpha was.
    const uint32_t all = alpha[0] & alpha[1] & alpha[2] & alpha[3] & lastAlpha;
    opaque = (all & 0xff000000u) == 0xff000000u;
    return true;
}

bool save(SDL_Surface* surface, const std::string& path) {
    if (!surface) {
        log("cannot save %s: no pixels", path.c_str());
        return false;
    }
    ensureInitialised();
    int rc = -1;
    // Any other ending, or none at all, is written as PNG.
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
