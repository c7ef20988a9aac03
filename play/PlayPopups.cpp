// Layout of the in-play popups, in points of each popup's picture.
#include "play/PlayPopups.h"

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "store/PlayMode.h"

namespace nubo {

namespace {

// Alpha 200 out of 255 keeps the level faintly visible behind the picture.
const engine::Color4B kPopupDim{0, 0, 0, 200};
constexpr float kPopInSeconds = 0.8f;

engine::RefPtr<PopupTopLayer> makeLayer(const char* name) {
    auto layer = PopupTopLayer::create(kPopupDim);
    layer->setName(name);
    layer->setPosition(0, 0);
    return layer;
}

// The layer takes the picture as its child, and that keeps it alive once the local reference ends
// here. The pointer handed back is for layout only and owns nothing, so it must not outlive the
// layer.
engine::Sprite* centrePicture(PopupTopLayer* layer, engine::RefPtr<engine::Sprite> picture, const engine::Size& visible) {
    picture->setName("picture");
    picture->setPosition(visible.width / 2, visible.height / 2);
    layer->addChild(picture);
    return picture.get();
}

// With the menu at the picture's origin, button positions read directly in points of the picture,
// y growing upwards. Being a child of the picture, the menu also scales with it during popIn.
engine::Menu* addMenu(engine::Node* picture) {
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    picture->addChild(menu);
    return menu.get();
}

// The picture name is looked up among the sprite frames when fromFrameCache is true; help passes
// false for its close button, which comes from a path of its own. The menu holds the item, so the
// returned pointer is a plain handle, used for setMainButton.
engine::MenuItem* addButton(engine::Menu* menu, const char* name, const std::string& picture, bool fromFrameCache,
                            float pressedScale, PlayPopups::Callback callback, const engine::Vec2& position) {
    auto item = MenuItemSpriteScale::create(picture, pressedScale, std::move(callback), fromFrameCache);
    item->setName(name);
    item->setPosition(position);
    menu->addChild(item);
    return item.get();
}

}  // namespace

// The search is case-sensitive: "vi" and "vi-VN" pick the Vietnamese picture, while "VI" or an
// empty code falls to the default.
std::string PlayPopups::getTextMuliLanguage(const std::string& defaultName, const std::string& vietnameseName,
                                            const std::string& languageCode) {
    return languageCode.find("vi") != std::string::npos ? vietnameseName : defaultName;
}

void PlayPopups::popIn(engine::Node* picture, float finalScale) {
    // Set before the action starts, so the picture is never drawn at full size before it pops in.
    picture->setScale(0.0f);
    // The elastic curve overshoots finalScale and swings back before it settles.
    picture->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(kPopInSeconds, finalScale)));
}

// Layer, picture, title, menu and buttons are built in that order, since each is parented to one
// before it, and popIn runs last on the finished picture. The layer comes back without a parent;
// the caller adds it to the scene.
engine::RefPtr<PopupTopLayer> PlayPopups::pause(const engine::Size& visible, const std::string& languageCode,
                                                Callback resume, Callback menu, Callback options) {
    auto layer = makeLayer(kPauseName);
    engine::Sprite* bg = centrePicture(layer, engine::Sprite::createWithSpriteFrameName("pop-pause-bg.png"), visible);
    // The content size is the unscaled one, so the positions below hold whatever scale popIn gives
    // the picture.
    const engine::Size& b = bg->getContentSize();
    auto caption = engine::Sprite::createWithSpriteFrameName("pause.png");
    caption->setName("title");
    caption->setPosition(b.width / 2, b.height - 70);
    bg->addChild(caption);
    engine::Menu* buttons = addMenu(bg);
    // The callback is copied here because the continue button needs it too and takes the original
    // by move. Swapping the two calls would leave this button with a moved-from callback.
    addButton(buttons, "close", "pop-pause-play.png", true, 1.0f, resume, {b.width - 55, b.height - 55});
    layer->setMainButton(addButton(buttons, "continue",
                                   getTextMuliLanguage("continue.png", "continue_vi.png", languageCode), true, 1.0f,
                                   std::move(resume), {b.width / 2, b.height / 2}));
    addButton(buttons, "menu", getTextMuliLanguage("pop-pause-menu.png", "pop-pause-menu_vi.png", languageCode), true,
              1.0f, std::move(menu), {b.width / 2, b.height / 2 - 100});
    addButton(buttons, "options", "pop-pause-options.png", true, 0.95f, std::move(options), {55, b.height - 55});
    popIn(bg, 1.0f);
    return layer;
}

// Only kNormalMode shows the normal page; every other value gets the endless one. Unlike the other
// two popups, this one sets no main button.
engine::RefPtr<PopupTopLayer> PlayPopups::help(const engine::Size& visible, int playMode, Callback resume) {
    auto layer = makeLayer("help-popup");
    const char* page = playMode == kNormalMode ? "map/how to play.png" : "map/how to play endless.png";
    engine::Sprite* picture = centrePicture(layer, engine::Sprite::create(page), visible);
    // The width also decides the final scale: on a screen 1136 points wide, a picture of 568
    // points settles at 2. A width of 0 would divide by zero, so the scale falls back to 1.
    const engine::Size& b = picture->getContentSize();
    engine::Menu* buttons = addMenu(picture);
    addButton(buttons, "close", "map/close.png", false, 1.0f, std::move(resume), {b.width - 55, b.height - 55});
    // The picture fills the screen's width.
    popIn(picture, b.width > 0 ? visible.width / b.width : 1.0f);
    return layer;
}

// Shares the background frame and the title position with pause, so a change to that picture's
// size moves both layouts. The clock is the main button here, and giveUp is copied for the close
// button before the menu button takes it by move.
engine::RefPtr<PopupTopLayer> PlayPopups::buyTime(const engine::Size& visible, const std::string& languageCode,
                                                  Callback clock, Callback giveUp) {
    auto layer = makeLayer("buy-time-popup");
    engine::Sprite* bg = centrePicture(layer, engine::Sprite::createWithSpriteFrameName("pop-pause-bg.png"), visible);
    const engine::Size& b = bg->getContentSize();
    // A ribbon where the pause popup has its own, so the two read as one family.
    auto title = engine::Sprite::createWithSpriteFrameName(
        getTextMuliLanguage("buy-time.png", "buy-time_vi.png", languageCode));
    title->setName("title");
    title->setPosition(b.width / 2, b.height - 70);
    bg->addChild(title);
    engine::Menu* buttons = addMenu(bg);
    layer->setMainButton(
        addButton(buttons, "clock", "play-help-time.png", true, 0.95f, std::move(clock), {b.width / 2, b.height / 2}));
    // Both ways out give the level up; the lose screen comes next, not the world map.
    addButton(buttons, "close", "pop-pause-play.png", true, 1.0f, giveUp, {b.width - 55, b.height - 55});
    // Sits 120 points below the centre, against 100 in the pause popup, where the button in the
    // middle is a different picture.
    addButton(buttons, "menu", getTextMuliLanguage("pop-pause-menu.png", "pop-pause-menu_vi.png", languageCode), true,
              1.0f, std::move(giveUp), {b.width / 2, b.height / 2 - 120});
    popIn(bg, 1.0f);
    return layer;
}

}  // namespace nubo
