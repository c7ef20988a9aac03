// Resampled copies of texture regions for SDL's software renderer (engine-private). A smoothly scaled,
// blended copy costs the software renderer a fresh intermediate surface, a stretch and a blend on every
// draw; a region drawn at the same whole-pixel size frame after frame (tiles, buttons) is stretched
// once here and then drawn as a plain unscaled blit, which lands the very same pixels.
//
// A region earns a copy the second time it is asked for at a size, so a node scaling through an
// animation (a new size each frame) never fills the cache. Copies are bounded by a pixel budget and
// the least recently drawn go first; a copy is remade when its texture's pixels change and dropped
// after the frame in which its texture died.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Texture2D;

class ScaledCopyCache {
public:
    // renderer is not owned and must outlive this object. budgetPixels bounds the pixels of all copies.
    ScaledCopyCache(SDL_Renderer* renderer, size_t budgetPixels);
    ~ScaledCopyCache();
    ScaledCopyCache(const ScaledCopyCache&) = delete;
    ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;

    struct Copy {
        SDL_Texture* texture = nullptr;  // width x height, ARGB8888; nullptr when there is none (yet)
        bool opaque = false;             // every pixel's alpha is 255
    };
    // The region source (texture pixels) of texture smoothly resampled to width x height pixels, the
    // way the software renderer would stretch it; none for a region first seen at that size, outside
    // the texture, or one that cannot be made (logged). pixels is the renderer's own streaming
    // ARGB8888 copy of texture: the region is read from it through a lock, so the texture's decoded
    // pixels are not needed.
    Copy find(const Texture2D& texture, SDL_Texture* pixels, const SDL_Rect& source, int width, int height);
    // Drops the copies of textures that no longer exist.
    void endFrame();

    size_t getCopyCount() const { return entries_.size(); }
    size_t getPixelCount() const { return pixels_; }

private:
    struct Key {
        uint64_t textureId;
        int x, y, w, h;  // the region
        int width, height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Copy copy;
        uint64_t version = 0;
        std::weak_ptr<bool> alive;
        std::list<Key>::iterator recent;  // its place in recent_
    };

    bool make(const Texture2D& texture, SDL_Texture* pixels, const Key& key, Entry& entry);
    void drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);
    void keepWithinBudget();

    SDL_Renderer* renderer_;
    size_t budgetPixels_;
    size_t pixels_ = 0;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::list<Key> recent_;                      // most recently drawn first
    std::unordered_set<Key, KeyHash> seenOnce_;  // asked for once, no copy yet
};

}  // namespace engine
