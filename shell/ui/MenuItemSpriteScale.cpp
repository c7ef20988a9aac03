// Building the standard button from a picture file or a sprite frame.
#include "shell/ui/MenuItemSpriteScale.h"

#include "engine/Sprite.h"

namespace nubo {

namespace {

engine::RefPtr<engine::Sprite> picture(const std::string& name, bool fromFrameCache) {
    return fromFrameCache ? engine::Sprite::createWithSpriteFrameName(name) : engine::Sprite::create(name);
}

}  // namespace

engine::RefPtr<MenuItemSpriteScale> MenuItemSpriteScale::create(const std::string& name, float selectedScale,
                                                                 Callback callback, bool fromFrameCache) {
    engine::RefPtr<MenuItemSpriteScale> item(new MenuItemSpriteScale());
    item->initWithFrameName(name, selectedScale, std::move(callback), fromFrameCache);
    return item;
}

bool MenuItemSpriteScale::initWithFrameName(const std::string& name, float selectedScale, Callback callback,
                                            bool fromFrameCache) {
    auto normal = picture(name, fromFrameCache);
    auto selected = picture(name, fromFrameCache);
    auto disabled = picture(name, fromFrameCache);
    selected->setScale(selectedScale);
    bool ok = initWithNormalSprite(normal, selected, disabled, std::move(callback));
    // With the image at the item's origin this keeps the shrunk picture about the item's centre.
    float a = (selectedScale - 1.0f) / 2.0f;
    selected->setAnchorPoint({a, a});
    return ok && normal->getSpriteFrame() != nullptr;
}

}  // namespace nubo
