// Decoded pictures as SDL surfaces (engine-private): RAII handles, decoding and encoding through
// SDL2_image. Every surface made here is RGBA32 (bytes R, G, B, A in memory) with straight alpha.
// Decoding and encoding are safe on any thread.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The decoded pixels behind a Texture2D.
struct TexturePixels {
    SurfacePtr surface;  // RGBA32, never null
};

namespace sdlimage {

// Loads the image codecs once (call from the main thread before the first worker decodes).
void ensureInitialised();

// PNG or JPEG bytes to an RGBA32 surface; nullptr when the bytes are not a picture SDL2_image reads.
SurfacePtr decode(const void* data, size_t size);
// A whole file decoded; nullptr when it cannot be read or decoded.
SurfacePtr decodeFile(const std::string& path);
// A new blank (transparent) RGBA32 surface; nullptr when width or height is not positive.
SurfacePtr createBlank(int width, int height);
// Any surface converted to RGBA32.
SurfacePtr toRGBA32(SDL_Surface* surface);
// Whether every pixel of a 32-bit surface has full alpha (false for one without an alpha channel's mask).
bool isOpaque(const SDL_Surface* surface);
// Copies the pixels of an RGBA32 surface into `out` (its rows `pitch` bytes apart, room for the
// surface's size) in ARGB8888, the order SDL's renderers draw from; `opaque` tells, as isOpaque
// would, whether every pixel has full alpha. One pass, several times cheaper than SDL_ConvertPixels
// and a separate scan. False (nothing written) for a surface of any other format.
bool copyToARGB8888(const SDL_Surface& rgba, void* out, int pitch, bool& opaque);
// PNG for names ending in ".png", JPEG (quality 90) for ".jpg"/".jpeg". Logs and returns false on failure.
bool save(SDL_Surface* surface, const std::string& path);

}  // namespace sdlimage
}  // namespace engine
