// The game's standard button: one picture (a file or a sprite frame) that shows shrunk by a factor
// while pressed, staying near the button's centre.
#pragma once

#include <string>

#include "engine/MenuItemSprite.h"

namespace nubo {

class MenuItemSpriteScale : public engine::MenuItemSprite {
public:
    // fromFrameCache: the name is a frame of the sprite-frame cache, else a picture file.
    static engine::RefPtr<MenuItemSpriteScale> create(const std::string& name, float selectedScale,
                                                      Callback callback, bool fromFrameCache);

    virtual bool initWithFrameName(const std::string& name, float selectedScale, Callback callback,
                                   bool fromFrameCache);
    void dosmt() {}

protected:
    MenuItemSpriteScale() = default;
};

}  // namespace nubo
