// Reading atlas property lists into sprite frames.
#include "engine/SpriteFrameCache.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MediaText.h"
#include "engine/PropertyList.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Reads atlas property lists into frames kept by name, and remembers which names each atlas file
// brought in. addFromFile() resolves the path, finds the picture, and has frameFrom() turn each
// entry into a frame; the dictionary variant shares that last step but leaves no record of a file.
// framesOfFile_ serves both to skip an atlas already loaded and to remove its frames later, so it
// must be kept in step with frames_.
const Value* member(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string stringMember(const ValueMap& map, const char* key) {
    const Value* v = member(map, key);
    return v ? v->asString() : std::string();
}

// The picture an atlas names, or the atlas's own name with ".png" when it names none.
std::string textureNameOf(const ValueMap& atlas, const std::string& plistPath) {
    // One branch is a temporary, so the conditional yields a temporary map, which the const
    // reference keeps alive to the end of the function.
    const ValueMap& meta = atlas.count("metadata") ? atlas.at("metadata").asValueMap() : ValueMap();
    for (const char* key : {"textureFileName", "realTextureFileName"}) {
        std::string name = stringMember(meta, key);
        if (!name.empty()) return name;
    }
    std::string name = plistPath;
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    // Only a dot after the last slash starts an extension: "ui/hero.v2.plist" gives "hero.v2.png",
    // while "packs.v1/hero" keeps its whole name and gives "hero.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name.substr(slash == std::string::npos ? 0 : slash + 1) + ".png";
}

// One frame entry; nullptr (logged) when its geometry cannot be read.
RefPtr<SpriteFrame> frameFrom(const ValueMap& entry, Texture2D* texture, const std::string& name,
                              const std::string& source) {
    auto rect = mediatext::rectFromString(stringMember(entry, "frame"));
    // Zero width or height passes; only negative or unreadable sizes are refused.
    if (!rect || rect->size.width < 0 || rect->size.height < 0) {
        log("atlas %s: frame %s has no readable \"frame\" rectangle; skipped", source.c_str(), name.c_str());
        return nullptr;
    }
    // Only the rectangle is required. A missing or unreadable offset counts as zero, a source size
    // as the rectangle's own size (an untrimmed picture), and a missing "rotated" as not turned.
    Vec2 offset = mediatext::pointFromString(stringMember(entry, "offset")).value_or(Vec2());
    Size original = mediatext::sizeFromString(stringMember(entry, "sourceSize")).value_or(rect->size);
    const Value* rotated = member(entry, "rotated");
    return SpriteFrame::createWithTexture(texture, *rect, rotated && rotated->asBool(), offset, original);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    // The initialiser runs once, on first use, so the reset hook is registered a single time. The
    // hook needs no capture because cache has static storage.
    static SpriteFrameCache& instance = [] () -> SpriteFrameCache& {
        static SpriteFrameCache cache;
        Director::getInstance().setResetHook(Director::ResetOrder::SpriteFrames, [] { cache.removeSpriteFrames(); });
        return cache;
    }();
    return instance;
}

size_t SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addFromFile(plist, nullptr); }

size_t SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addFromFile(plist, &textureFile);
}

size_t SpriteFrameCache::addFromFile(const std::string& plist, const std::string* textureFile) {
    std::string path = FileUtils::getInstance().fullPathForFilename(plist);
    if (path.empty()) {
        log("SpriteFrameCache: no atlas %s", plist.c_str());
        return 0;
    }
    // Keyed by the resolved path, so different spellings of one atlas that resolve alike load it
    // once. A second call returns here even if it names another picture.
    if (framesOfFile_.count(path)) return 0;
    ValueMap atlas = PropertyList::readDictFromFile(path);
    if (!atlas.count("frames")) {
        log("SpriteFrameCache: atlas %s has no frames", plist.c_str());
        return 0;
    }
    std::string textureName = textureFile ? *textureFile : textureNameOf(atlas, path);
    std::string texturePath = mediatext::resolveBeside(path, textureName);
    Texture2D* texture = texturePath.empty() ? nullptr : TextureCache::getInstance().addImage(texturePath);
    // Declared outside the branch so that the blank texture outlives the raw pointer to it through
    // the loop below. The frames then share it, each holding its own reference.
    RefPtr<Texture2D> empty;
    if (!texture) {
        log("SpriteFrameCache: atlas %s: cannot read its picture %s; its frames stay empty", plist.c_str(),
            textureName.c_str());
        empty = Texture2D::create();
        texture = empty.get();
    }
    framesOfFile_[path];  // marks it loaded even if no frame survives
    size_t before = frames_.size();
    for (const auto& [name, value] : atlas.at("frames").asValueMap()) {
        if (RefPtr<SpriteFrame> frame = frameFrom(value.asValueMap(), texture, name, plist)) {
            // A frame already stored under this name is replaced; sprites showing the old one keep
            // it through their own reference.
            frames_[name] = frame;
            framesOfFile_[path].push_back(name);
        }
    }
    return frames_.size() - before;
}

size_t SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture,
                                                       const std::string& source) {
    auto it = atlas.find("frames");
    if (it == atlas.end()) {
        log("SpriteFrameCache: atlas %s has no frames", source.c_str());
        return 0;
    }
    size_t added = 0;
    for (const auto& [name, value] : it->second.asValueMap()) {
        if (RefPtr<SpriteFrame> frame = frameFrom(value.asValueMap(), texture, name, source)) {
            frames_[name] = frame;
            ++added;
        }
    }
    return added;
}

// The name is not recorded under any atlas file, so a frame added by hand is normally removed by
// name or by removeSpriteFrames().
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

// The pointer is borrowed from the cache: take a RefPtr if the frame must survive its removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string path = FileUtils::getInstance().fullPathForFilename(plist);
    return !path.empty() && framesOfFile_.count(path);
}

// The atlas still counts as loaded, so adding its file again does not bring this frame back;
// removeSpriteFramesFromFile() has to come first.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string path = FileUtils::getInstance().fullPathForFilename(plist);
    auto it = framesOfFile_.find(path);
    // A name that does not resolve gives an empty path, which addFromFile() never stores, so the
    // call ends here.
    if (it == framesOfFile_.end()) return;
    for (const auto& name : it->second) frames_.erase(name);
    // Erased last, because the loop above reads the names out of this entry.
    framesOfFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
}

}  // namespace engine
