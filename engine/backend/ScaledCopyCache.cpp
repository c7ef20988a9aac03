// ScaledCopyCache: regions stretched once with SDL's own linear stretch, kept as renderer textures.
#include "engine/backend/ScaledCopyCache.h"

#include <functional>

#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/backend/SdlImage.h"

namespace engine {

namespace {

// Keys seen once are forgotten wholesale past this many, so sizes that never come back cost nothing.
constexpr size_t kMaxSeenOnce = 4096;

}  // namespace

size_t ScaledCopyCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<uint64_t>()(k.textureId);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

ScaledCopyCache::ScaledCopyCache(SDL_Renderer* renderer, size_t budgetPixels)
    : renderer_(renderer), budgetPixels_(budgetPixels) {}

ScaledCopyCache::~ScaledCopyCache() {
    for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.copy.texture);
}

ScaledCopyCache::Copy ScaledCopyCache::find(const Texture2D& texture, SDL_Texture* pixels, const SDL_Rect& source,
                                             int width, int height) {
    if (!renderer_ || !pixels || width <= 0 || height <= 0 || source.w <= 0 || source.h <= 0) return {};
    if (source.x < 0 || source.y < 0 || source.x + source.w > texture.getPixelsWide() ||
        source.y + source.h > texture.getPixelsHigh()) {
        return {};
    }
    if (static_cast<size_t>(width) * height > budgetPixels_) return {};
    Key key{texture.getId(), source.x, source.y, source.w, source.h, width, height};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (seenOnce_.insert(key).second) {
            if (seenOnce_.size() > kMaxSeenOnce) seenOnce_ = {key};
            return {};
        }
        seenOnce_.erase(key);
        it = entries_.emplace(key, Entry{}).first;
        recent_.push_front(key);
        it->second.recent = recent_.begin();
    } else {
        recent_.splice(recent_.begin(), recent_, it->second.recent);
    }
    Entry& entry = it->second;
    if (!entry.copy.texture || entry.version != texture.getVersion()) {
        if (!make(texture, pixels, key, entry)) {
            drop(it);
            return {};
        }
        keepWithinBudget();
    }
    return entry.copy;
}

namespace {

// A locked streaming texture's pixels, seen as an ARGB8888 surface; unlocked when it goes.
class LockedSurface {
public:
    LockedSurface(SDL_Texture* texture, const SDL_Rect* region, int width, int height) {
        void* pixels = nullptr;
        int pitch = 0;
        if (!texture || SDL_LockTexture(texture, region, &pixels, &pitch) != 0) return;
        texture_ = texture;
        surface_.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
    }
    ~LockedSurface() {
        surface_.reset();
        if (texture_) SDL_UnlockTexture(texture_);
    }
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;
    SDL_Surface* get() const { return surface_.get(); }

private:
    SDL_Texture* texture_ = nullptr;
    SurfacePtr surface_;
};

}  // namespace

// Stretched with the same call the software renderer makes for a scaled copy, from the renderer's own
// copy of the texture straight into the new copy: no pixels pass through a surface of their own.
bool ScaledCopyCache::make(const Texture2D& texture, SDL_Texture* pixels, const Key& key, Entry& entry) {
    if (entry.copy.texture) {
        SDL_DestroyTexture(entry.copy.texture);
        entry.copy.texture = nullptr;
        pixels_ -= static_cast<size_t>(key.width) * key.height;
    }
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, key.width, key.height);
    bool made = false;
    bool opaque = false;
    if (copy) {
        const SDL_Rect region{key.x, key.y, key.w, key.h};
        LockedSurface from(pixels, &region, key.w, key.h);
        LockedSurface to(copy, nullptr, key.width, key.height);
        made = from.get() && to.get() && SDL_SoftStretchLinear(from.get(), nullptr, to.get(), nullptr) == 0;
        if (made) opaque = sdlimage::isOpaque(to.get());
    }
    if (!made) {
        log("renderer: cannot make a %dx%d copy of a %dx%d region: %s", key.width, key.height, key.w, key.h,
            SDL_GetError());
        if (copy) SDL_DestroyTexture(copy);
        return false;
    }
    entry.copy = {copy, opaque};
    entry.version = texture.getVersion();
    // The flag is made on demand and only read here: asking for it does not change the texture.
    entry.alive = const_cast<Texture2D&>(texture).aliveFlag();
    pixels_ += static_cast<size_t>(key.width) * key.height;
    return true;
}

void ScaledCopyCache::drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    if (it->second.copy.texture) {
        SDL_DestroyTexture(it->second.copy.texture);
        pixels_ -= static_cast<size_t>(it->first.width) * it->first.height;
    }
    recent_.erase(it->second.recent);
    entries_.erase(it);
}

void ScaledCopyCache::keepWithinBudget() {
    // The newest copy is at the front and alone fits the budget, so this stops before reaching it.
    while (pixels_ > budgetPixels_ && recent_.size() > 1) drop(entries_.find(recent_.back()));
}

void ScaledCopyCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->second.alive.expired()) drop(it);
        it = next;
    }
}

}  // namespace engine
