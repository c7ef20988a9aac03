// A picture in memory: decoded straight-alpha RGBA pixels, one pixel per design point (resources are
// authored at that density, so a texture's content size in points equals its size in pixels).
//
// Each renderer makes its own GPU copy the first time it draws the texture and refreshes it when the
// pixels change (getVersion). A picture read from a file and never changed since lets its decoded
// pixels go once a renderer holds its copy (releasePixelsKeptInFile), so a drawn picture is not kept
// twice; asked for them again (getPixel, saveToFile, another renderer), it decodes its file again.
// Textures made in memory keep their pixels. Create, change and draw textures on the main thread;
// only the texture cache's worker decodes elsewhere, into pixels it hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

struct TexturePixels;  // engine-private (engine/backend/SdlImage.h)

class Texture2D : public Ref {
public:
    // An empty texture (0 x 0 pixels, draws nothing): what a picture that cannot be read turns into.
    static RefPtr<Texture2D> create();
    // Decodes a PNG or JPEG file at a full path. nullptr, and a log line naming it, when it cannot.
    static RefPtr<Texture2D> createWithFile(const std::string& path);
    // Decodes a PNG or JPEG held in memory; `what` names it in the log line when that fails (nullptr).
    static RefPtr<Texture2D> createWithImageData(const void* data, size_t size, const std::string& what);
    // Straight-alpha RGBA bytes, rows top first, width x height x 4 of them. nullptr when the sizes
    // do not match or are not positive.
    static RefPtr<Texture2D> createWithRGBA(const uint8_t* rgba, int width, int height);
    // Takes pixels decoded elsewhere (nullptr gives an empty texture).
    static RefPtr<Texture2D> createWithPixels(std::unique_ptr<TexturePixels> pixels, const std::string& path);

    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return {static_cast<float>(getPixelsWide()), static_cast<float>(getPixelsHigh())};
    }
    bool isEmpty() const { return getPixelsWide() == 0 || getPixelsHigh() == 0; }
    // The file it was read from (empty for textures made in memory).
    const std::string& getPath() const { return path_; }

    // One pixel, origin at the top left; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    // Replaces the pixels (labels redraw their text into their texture); nullptr empties it.
    void setPixels(std::unique_ptr<TexturePixels> pixels);
    // Writes the pixels as PNG (or JPEG for a name ending in ".jpg"); false and a log line on failure.
    bool saveToFile(const std::string& path) const;

    // Smooth (linear) filtering when scaled, the default; off gives nearest-pixel sampling.
    void setAntiAliasTexParameters() { antiAlias_ = true; }
    void setAliasTexParameters() { antiAlias_ = false; }
    bool isAntiAlias() const { return antiAlias_; }

    // A number no other texture of this process has, and a count of pixel changes; renderers key
    // their GPU copies by the first and refresh them when the second moves.
    uint64_t getId() const { return id_; }
    uint64_t getVersion() const { return version_; }
    // The pixels themselves, for the engine's renderers (nullptr when empty); decoded again from the
    // file when they were let go. Should the file no longer decode to the same size, the texture keeps
    // its size with transparent pixels (and a log line).
    const TexturePixels* getPixels() const;
    // Called by a renderer that now holds its own copy: a texture read from a file and unchanged since
    // drops its decoded pixels (getPixels brings them back). Others keep theirs.
    void releasePixelsKeptInFile() const;
    // Whether the decoded pixels are in memory now (false for an empty texture).
    bool hasPixelsInMemory() const { return pixels_ != nullptr; }

private:
    Texture2D();

    // Mutable: letting pixels kept in a file go, and decoding them again, changes no visible state.
    mutable std::unique_ptr<TexturePixels> pixels_;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    mutable bool inFile_ = false;  // the pixels are exactly what path_ decodes to
    uint64_t id_;
    uint64_t version_ = 0;
    bool antiAlias_ = true;
};

}  // namespace engine
