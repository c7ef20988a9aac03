// Texture2D: pixels kept as an RGBA32 SDL surface.
#include "engine/Texture2D.h"

#include <atomic>
#include <cstring>

#include "engine/Log.h"
#include "engine/backend/SdlImage.h"

namespace engine {

namespace {
// Keeps decoded pixels in an SDL surface and can drop and re-read those that came from a file. The
// factories decode or copy into a surface and pass it through wrap() to createWithPixels(), which
// relies on setPixels() to set size and version. inFile_ decides whether pixels may be dropped;
// width_ and height_ stay behind, so size queries need no decoding.
uint64_t nextTextureId() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

std::unique_ptr<TexturePixels> wrap(SurfacePtr surface) {
    if (!surface) return nullptr;
    auto p = std::make_unique<TexturePixels>();
    p->surface = std::move(surface);
    return p;
}
}  // namespace

Texture2D::Texture2D() : id_(nextTextureId()) {}

// Defined here because destroying the unique_ptr needs the complete TexturePixels, which the
// header only declares.
Texture2D::~Texture2D() = default;

RefPtr<Texture2D> Texture2D::create() { return RefPtr<Texture2D>(new Texture2D()); }

RefPtr<Texture2D> Texture2D::createWithFile(const std::string& path) {
    SurfacePtr s = sdlimage::decodeFile(path);
    if (!s) {
        log("Texture2D: cannot read picture %s", path.c_str());
        return nullptr;
    }
    return createWithPixels(wrap(std::move(s)), path);
}

RefPtr<Texture2D> Texture2D::createWithImageData(const void* data, size_t size, const std::string& what) {
    SurfacePtr s = sdlimage::decode(data, size);
    if (!s) {
        log("Texture2D: cannot decode picture %s", what.c_str());
        return nullptr;
    }
    // The empty path marks the pixels as having no file to come back from, so they are never
    // dropped.
    return createWithPixels(wrap(std::move(s)), std::string());
}

RefPtr<Texture2D> Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height) {
    SurfacePtr s = sdlimage::createBlank(width, height);
    if (!s || !rgba) return nullptr;
    SDL_LockSurface(s.get());
    for (int y = 0; y < height; ++y) {
        // Copied row by row because the surface may pad its rows: at width 3 a source row is 12
        // bytes, but pitch can be larger.
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    rgba + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(s.get());
    return createWithPixels(wrap(std::move(s)), std::string());
}

RefPtr<Texture2D> Texture2D::createWithPixels(std::unique_ptr<TexturePixels> pixels, const std::string& path) {
    RefPtr<Texture2D> t(new Texture2D());
    t->path_ = path;
    t->setPixels(std::move(pixels));
    // Must follow setPixels(), which clears the flag.
    t->inFile_ = !path.empty() && t->pixels_;
    return t;
}

const TexturePixels* Texture2D::getPixels() const {
    if (pixels_ || !inFile_) return pixels_.get();
    SurfacePtr s = sdlimage::decodeFile(path_);
    // The size must match because sprite frames hold regions measured in this texture's pixels.
    if (!s || s->w != width_ || s->h != height_) {
        log("Texture2D: picture %s no longer reads as before; it stays blank", path_.c_str());
        s = sdlimage::createBlank(width_, height_);
        inFile_ = false;
    }
    pixels_ = wrap(std::move(s));
    return pixels_.get();
}

void Texture2D::releasePixelsKeptInFile() const {
    // Pointers obtained earlier from getPixels() dangle after this.
    if (inFile_) pixels_.reset();
}

Color4B Texture2D::getPixel(int x, int y) const {
    // The bounds are tested first, so a point outside never causes a decode.
    if (x < 0 || y < 0 || x >= getPixelsWide() || y >= getPixelsHigh() || !getPixels()) return {0, 0, 0, 0};
    const SDL_Surface* s = getPixels()->surface.get();
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::setPixels(std::unique_ptr<TexturePixels> pixels) {
    if (pixels && !pixels->surface) pixels.reset();
    pixels_ = std::move(pixels);
    width_ = pixels_ ? pixels_->surface->w : 0;
    height_ = pixels_ ? pixels_->surface->h : 0;
    // New pixels no longer match the file; left set, the flag would let them be dropped and
    // replaced by the old picture.
    inFile_ = false;
    ++version_;
}

bool Texture2D::saveToFile(const std::string& path) const {
    const TexturePixels* pixels = getPixels();
    return sdlimage::save(pixels ? pixels->surface.get() : nullptr, path);
}

}  // namespace engine
