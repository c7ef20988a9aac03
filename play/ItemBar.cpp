// Layout of the item bar: paid items show their grey picture once used up.
#include "play/ItemBar.h"

#include <string>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "shell/ui/MenuItemSpriteScale.h"

namespace nubo {

namespace {

// Builds the play screen's item buttons and its pause button in one menu under the given parent.
// The menu owns the buttons; the bar keeps weak references, so its getters and the width query
// depend on build having run and on the buttons still existing. Each handler is moved into its
// button and is not kept here.
constexpr float kLeftMargin = 6.0f;
constexpr float kButtonStep = 100.0f;

engine::MenuItem* addButton(engine::Menu* menu, const char* name, const std::string& picture, bool fromFrameCache,
                            ItemBar::Callback callback, const engine::Vec2& anchor, const engine::Vec2& position) {
    auto item = MenuItemSpriteScale::create(picture, 0.95f, std::move(callback), fromFrameCache);
    item->setName(name);
    item->setAnchorPoint(anchor);
    item->setPosition(position);
    menu->addChild(item);
    return item.get();
}

// The cast is unchecked: pass only items made by addButton, which creates this very type.
void useDisabledPicture(engine::MenuItem* item, const std::string& file) {
    static_cast<MenuItemSpriteScale*>(item)->setDisabledImage(engine::Sprite::create(file));
}

}  // namespace

void ItemBar::build(engine::Node* parent, const engine::Size& visible, Handlers handlers) {
    auto menu = engine::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    parent->addChild(menu);

    // Anchoring at the left edge's middle lines the buttons up at x 6 whatever their widths. On a
    // screen 640 high the rows lie at y 420, 320, 220 and 120.
    const engine::Vec2 left{0.0f, 0.5f};
    float middle = visible.height / 2;
    boom_ = addButton(menu, "boom", "play-help-boom.png", true, std::move(handlers.boom), left,
                      {kLeftMargin, middle + kButtonStep});
    useDisabledPicture(boom_.get(), "map/bom.png");
    clock_ = addButton(menu, "clock", "play-help-time.png", true, std::move(handlers.clock), left, {kLeftMargin, middle});
    useDisabledPicture(clock_.get(), "map/time.png");
    refresh_ = addButton(menu, "refresh", "play-help-reload-nubo.png", true, std::move(handlers.refresh), left,
                         {kLeftMargin, middle - kButtonStep});
    useDisabledPicture(refresh_.get(), "map/quay.png");
    help_ = addButton(menu, "help", "map/help.png", false, std::move(handlers.help), left,
                      {kLeftMargin, middle - 2 * kButtonStep});
    pause_ = addButton(menu, "pause", "button pause.png", true, std::move(handlers.pause), {0.5f, 0.5f},
                       {visible.width - 50, visible.height - 50});
}

// Gives 0 before build or once the button is gone. The width is the button's content width alone,
// without the left margin of 6.
float ItemBar::boomWidth() const {
    engine::MenuItem* boom = boom_.get();
    return boom ? boom->getContentSize().width : 0.0f;
}

}  // namespace nubo
