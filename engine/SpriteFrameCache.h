// Sprite frames by name, read from atlas property lists (see docs/engine-formats.md for the format:
// frames dict plus metadata, format 1 or 2, turned frames included).
//
// Bad input never fails loudly: a missing or malformed atlas logs a line naming it and adds nothing; an
// atlas whose picture cannot be read still adds its frames, with an empty texture, so sprites made from
// them keep their declared sizes. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/Value.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    SpriteFrameCache() = default;

    // The atlas picture comes from the metadata (beside the atlas first, then as a resource name).
    // Returns how many frames were added. An atlas already added is not read again (returns 0).
    size_t addSpriteFramesWithFile(const std::string& plist);
    // The same with the picture given by the caller.
    size_t addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Frames from an atlas already read; `source` names it in log lines.
    size_t addSpriteFramesWithDictionary(const ValueMap& atlas, Texture2D* texture, const std::string& source);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr when no frame has that name (callers log with their own context).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    // Forgets every frame and atlas.
    void removeSpriteFrames();

private:
    size_t addFromFile(const std::string& plist, const std::string* textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> framesOfFile_;  // by the atlas's full path
};

}  // namespace engine
