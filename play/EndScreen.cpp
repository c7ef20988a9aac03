// Layout of the end screens, in points of the background picture.
#include "play/EndScreen.h"

#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "play/PlayPopups.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "shell/ui/PopupTopLayer.h"
#include "store/PlayerOptions.h"

namespace nubo {

namespace {

// Builds one end screen as a tree: a dimming layer holds the background picture, and the picture
// holds everything else. Positions are therefore measured from the picture's own size, and all its
// parts scale along with it as it pops in. The content picks the win or lose variant, while each
// handler is moved into one button. Nothing is kept here afterwards; the finished layer goes back
// to the caller, who adds it to the scene.
const engine::Color4B kWinDim{0, 0, 0, 160};
// A lost level is dimmed more: alpha 200 of 255 covers about 78 %, against about 63 % for 160.
const engine::Color4B kLoseDim{0, 0, 0, 200};

// The returned pointer owns nothing. Once the local reference is gone the menu keeps the item
// alive, so use the pointer only while the menu lives.
engine::MenuItem* addButton(engine::Menu* menu, const char* name, const std::string& frame, float pressedScale,
                            EndScreen::Callback callback, const engine::Vec2& position) {
    auto item = MenuItemSpriteScale::create(frame, pressedScale, std::move(callback), true);
    item->setName(name);
    item->setPosition(position);
    menu->addChild(item);
    return item.get();
}

// The number is a child of the plate, not of the picture, so its offsets count from the plate's
// corner and it follows when the plate is moved.
void addScorePlate(engine::Sprite* bg, int score) {
    const engine::Size& b = bg->getContentSize();
    auto plate = engine::Sprite::createWithSpriteFrameName("victory_top.png");
    plate->setPosition(b.width / 2, b.height / 2 + 50);
    bg->addChild(plate);
    const engine::Size& p = plate->getContentSize();
    auto text = engine::Label::createWithBMFont("fonts/text 1-export.fnt", std::to_string(score));
    text->setName("score");
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(p.width / 2, p.height / 2 + 25);
    plate->addChild(text);
}

// One beat lasts 0.6 s: 0.2 growing, 0.1 held, 0.2 shrinking, 0.1 held. The scales are absolute,
// so repeating never lets the size drift, but a node with a resting scale other than 1 would end
// up at 1.
void pulse(engine::Node* node) {
    using namespace engine;
    if (nubo::PlayerOptions::game().isReducedMotion()) return;
    node->runAction(RepeatForever::create(Sequence::create(
        {ScaleTo::create(0.2f, 1.1f), DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(0.1f)})));
}

}  // namespace

engine::RefPtr<PopupTopLayer> EndScreen::build(const engine::Size& visible, const std::string& languageCode,
                                               const Content& content, Handlers handlers) {
    auto layer = PopupTopLayer::create(content.win ? kWinDim : kLoseDim);
    layer->setName(content.win ? "win-screen" : "lose-screen");
    layer->setPosition(0, 0);
    auto bg = engine::Sprite::create("menu-background.png");
    bg->setName("picture");
    bg->setPosition(visible.width / 2, visible.height / 2);
    layer->addChild(bg);
    const engine::Size& b = bg->getContentSize();
    auto pick = [&](const char* plain, const char* vietnamese) {
        return PlayPopups::getTextMuliLanguage(plain, vietnamese, languageCode);
    };

    auto title = engine::Sprite::createWithSpriteFrameName(content.win ? pick("win_text.png", "win_text_vi.png")
                                                                        : pick("lose_text.png", "lose_text_vi.png"));
    title->setName("title");
    title->setPosition(b.width / 2, b.height / 2 + 200);
    bg->addChild(title);
    // The range test also guards the file name built below, so only star1 to star3 are ever asked
    // for; any other count just leaves the stars out.
    if (content.win && content.stars >= 1 && content.stars <= 3) {
        auto stars = engine::Sprite::create("map/star" + std::to_string(content.stars) + ".png");
        stars->setName("stars");
        stars->setPosition(b.width / 2, b.height / 2 - 60);
        // The star badges are drawn small for the clock bar and the map buttons; the win screen
        // shows them large, as the moment's reward.
        stars->setScale(1.8f);
        bg->addChild(stars);
    }
    addScorePlate(bg, content.score);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    bg->addChild(menu);
    // Distance of the outer buttons from the middle one. On a picture 600 wide a win puts them at
    // x 120 and 480, a loss at 190 and 410.
    float side = content.win ? 180.0f : 110.0f;
    float row = b.height / 2 - 150;
    addButton(menu, "share", "button fb.png", 1.0f, std::move(handlers.share), {b.width / 2 + side, row});
    addButton(menu, "menu", "button menu.png", 1.0f, std::move(handlers.menu), {b.width / 2 - side, row});
    // The middle button (next or replay) is where the keyboard starts.
    if (content.win) {
        layer->setMainButton(
            addButton(menu, "next", pick("next.png", "next_vi.png"), 1.0f, std::move(handlers.middle), {b.width / 2, row}));
    } else {
        layer->setMainButton(
            addButton(menu, "replay", "pop-pause-replay.png", 1.0f, std::move(handlers.middle), {b.width / 2, row}));
    }
    engine::MenuItem* video = addButton(menu, "video", pick("video_icon.png", "video_icon_vi.png"), 0.95f,
                                        std::move(handlers.video), {b.width / 2, 0});
    // The height is known only once the item exists, hence the second placing. With a centred
    // anchor, an 80 high button lands at y 60, its lower edge 20 above the picture's.
    video->setPosition(b.width / 2, video->getContentSize().height / 2 + 20);
    // The button is hidden rather than left out, so the menu holds an item named "video" either
    // way. Readiness is taken once, at building time.
    video->setVisible(content.videoReady);
    if (content.videoReady) pulse(video);

    // The run has ended before its end screen shows, so how it comes in is no part of the replay.
    if (PlayerOptions::game().isReducedMotion()) {
        bg->setScale(1.0f);
    } else {
        PlayPopups::popIn(bg, 1.0f);
    }
    return layer;
}

}  // namespace nubo
