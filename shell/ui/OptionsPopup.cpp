// The options popup's layout (in points of its panel, 720 x 480) and what each control changes.
#include "shell/ui/OptionsPopup.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/MenuItemSprite.h"
#include "engine/SpriteFrameCache.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "store/PlayerOptions.h"

namespace nubo {

namespace {

// Lays out one panel, then leaves every change to handlers that follow one pattern: write the new
// value, then call refresh(), which reads the stored options and the window again and repaints the
// bars and switches from them. What is shown thus follows the stored state, not the number of
// presses. The node tree owns the bars, switches and menu; the popup keeps weak references to
// them, which read as null once the nodes are gone.
const engine::Color4B kDim{0, 0, 0, 200};
constexpr float kPressedScale = 0.95f;
// Row centres, 80 points apart and measured from the panel's lower edge; build() gives a caption
// and its controls the same entry so that they line up.
constexpr float kRowY[4] = {330, 250, 170, 90};  // music, effects, reduced motion, fullscreen
constexpr float kIconX = 70;
constexpr float kCaptionX = 112;
// Captions start at 112, so none reaches past 352, which leaves 53 points before the centre of the
// minus button at 405.
constexpr float kCaptionWidth = 240;  // a longer caption is shrunk to fit before the controls
constexpr float kDownX = 405;
constexpr float kFirstStepX = 445;
// Ten bars run from 445 to 445 + 9 * 19 = 616, 39 points short of the plus button's centre at 655;
// a wider gap or more steps eat into that room.
constexpr float kStepGap = 19;
constexpr float kUpX = 655;
constexpr float kSwitchX = 600;
constexpr const char* kStepOn = "opt-step-on.png";
constexpr const char* kStepOff = "opt-step-off.png";

struct Captions {
    const char* music;
    const char* effects;
    const char* motion;
    const char* fullscreen;
};
constexpr Captions kEnglish{"Music", "Sound effects", "Reduced motion", "Fullscreen"};
constexpr Captions kVietnamese{"Nhạc nền", "Hiệu ứng âm thanh", "Giảm chuyển động", "Toàn màn hình"};

// A switch's two looks: item 0 off, item 1 on; pressed, each shrinks a little about its centre.
engine::RefPtr<engine::MenuItem> switchLook(const char* frame) {
    auto normal = engine::Sprite::createWithSpriteFrameName(frame);
    auto pressed = engine::Sprite::createWithSpriteFrameName(frame);
    pressed->setScale(kPressedScale);
    const engine::Size size = normal->getContentSize();
    // Scaling alone would shrink the picture towards its origin: 100 points wide becomes 95, and
    // the shift of 2.5 leaves the same margin on both sides.
    pressed->setPosition(size.width * (1 - kPressedScale) / 2, size.height * (1 - kPressedScale) / 2);
    return engine::MenuItemSprite::create(normal, pressed);
}

void tellSoundOn() {
    // The cast yields null when no scene runs or the running one is not a BaseHomeScene; then
    // nobody is told and the sound still comes on.
    if (auto* scene = dynamic_cast<BaseHomeScene*>(engine::Director::getInstance().getRunningScene())) {
        scene->volumeChanged(true);
    }
}

}  // namespace

engine::RefPtr<OptionsPopup> OptionsPopup::create(const std::string& languageCode, std::function<void()> closed) {
    engine::RefPtr<OptionsPopup> popup(new OptionsPopup());
    popup->initWithColor(kDim);
    popup->setName(kName);
    popup->setPosition(0, 0);
    popup->closed_ = std::move(closed);
    popup->build(languageCode);
    return popup;
}

void OptionsPopup::build(const std::string& languageCode) {
    // Matches "vi" anywhere in the code and in lower case only: "vi" and "vi-VN" give Vietnamese,
    // "VI" gives English.
    const bool vietnamese = languageCode.find("vi") != std::string::npos;
    const Captions& text = vietnamese ? kVietnamese : kEnglish;
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    auto panel = engine::Sprite::createWithSpriteFrameName("opt-bg.png");
    panel->setName("picture");
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    const engine::Size b = panel->getContentSize();
    auto title = engine::Sprite::createWithSpriteFrameName(vietnamese ? "opt-title_vi.png" : "opt-title.png");
    title->setPosition(b.width / 2, b.height - 58);
    panel->addChild(title);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // At the panel's origin, item positions are panel points like those of the captions and bars;
    // z 1 keeps the buttons above the bars, which are added later at the default z.
    panel->addChild(menu, 1);
    // Has to be set before setMainButton() below, because getControl() searches this menu.
    menu_ = menu.get();
    auto closeButton = MenuItemSpriteScale::create("pop-pause-play.png", 1.0f, [this](engine::Ref*) { close(); }, true);
    closeButton->setName(kCloseButtonName);
    closeButton->setPosition(b.width - 55, b.height - 55);
    menu->addChild(closeButton);

    addCaption(panel, text.music, "opt-music.png", kRowY[0]);
    addVolumeRow(panel, menu, kRowY[0], true);
    addCaption(panel, text.effects, "opt-effects.png", kRowY[1]);
    addVolumeRow(panel, menu, kRowY[1], false);
    addCaption(panel, text.motion, "opt-motion.png", kRowY[2]);
    motion_ = addSwitch(menu, kMotion, kRowY[2], [this](engine::Ref*) { switchMotion(); });
    addCaption(panel, text.fullscreen, "opt-fullscreen.png", kRowY[3]);
    fullscreen_ = addSwitch(menu, kFullscreen, kRowY[3], [this](engine::Ref*) { switchFullscreen(); });
    // The first key lands on the music's "-", the first control of the first row.
    setMainButton(getControl(kMusicDown));
    // The bars were all created unlit, so this call is what first shows the stored levels and
    // switch states.
    refresh();
}

void OptionsPopup::addCaption(engine::Node* panel, const std::string& text, const std::string& icon, float y) {
    auto badge = engine::Sprite::createWithSpriteFrameName(icon);
    badge->setPosition(kIconX, y);
    panel->addChild(badge);
    auto label = engine::Label::createWithTTF(text, "UVNBanhMi.TTF", 30);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline({20, 40, 100, 255}, 3);
    label->setAnchorPoint({0.0f, 0.5f});
    label->setPosition(kCaptionX, y);
    const float width = label->getContentSize().width;
    // A caption 300 wide gets scale 0.8 and ends up 240 wide; the left anchor keeps its start at
    // kCaptionX.
    if (width > kCaptionWidth) label->setScale(kCaptionWidth / width);
    panel->addChild(label);
}

void OptionsPopup::addVolumeRow(engine::Node* panel, engine::Menu* menu, float y, bool music) {
    auto down = MenuItemSpriteScale::create("opt-minus.png", kPressedScale,
                                            [this, music](engine::Ref*) { changeVolume(music, -1); }, true);
    down->setName(music ? kMusicDown : kEffectsDown);
    down->setPosition(kDownX, y);
    menu->addChild(down);
    auto up = MenuItemSpriteScale::create("opt-plus.png", kPressedScale,
                                          [this, music](engine::Ref*) { changeVolume(music, 1); }, true);
    up->setName(music ? kMusicUp : kEffectsUp);
    up->setPosition(kUpX, y);
    menu->addChild(up);
    auto& steps = music ? musicSteps_ : effectsSteps_;
    for (int i = 0; i < PlayerOptions::kVolumeSteps; ++i) {
        auto bar = engine::Sprite::createWithSpriteFrameName(kStepOff);
        bar->setPosition(kFirstStepX + kStepGap * static_cast<float>(i), y);
        panel->addChild(bar);
        // Bars are stored from left to right, and refresh() relies on that: bar i is lit when the
        // level is greater than i.
        steps.emplace_back(bar.get());
    }
}

engine::MenuItemToggle* OptionsPopup::addSwitch(engine::Menu* menu, const char* name, float y,
                                                engine::MenuItem::Callback callback) {
    // The order of the looks is the meaning of the index: refresh() selects 0 for off and 1 for
    // on.
    auto toggle = engine::MenuItemToggle::createWithCallback(std::move(callback),
                                                             {switchLook("opt-switch-off.png"), switchLook("opt-switch-on.png")});
    toggle->setName(name);
    toggle->setPosition(kSwitchX, y);
    menu->addChild(toggle);
    return toggle.get();
}

// Looks only among the menu's direct children, so bars and captions are never found; also null
// before build() has made the menu or after the menu is gone.
engine::MenuItem* OptionsPopup::getControl(const std::string& name) const {
    engine::Menu* menu = menu_.get();
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByName(name)) : nullptr;
}

// Moves one level by a single step. No bound is applied here: a minus press at level 0 hands -1 to
// the setter.
void OptionsPopup::changeVolume(bool music, int delta) {
    PlayerOptions options = PlayerOptions::game();
    if (music) {
        options.setMusicSteps(options.musicSteps() + delta);
    } else {
        options.setEffectsSteps(options.effectsSteps() + delta);
    }
    // A volume changed while the sound is off would change nothing the player hears: the sound comes on.
    if (!options.isSoundOn()) {
        options.setSoundOn(true);
        tellSoundOn();
    }
    // Must come after the options are written and before the sample plays, or the sample would be
    // heard at the previous volume.
    BaseHomeScene::applyStoredVolume();
    if (!music) engine::AudioEngine::getInstance().playEffect(kEffectSample);
    refresh();
}

void OptionsPopup::switchMotion() {
    PlayerOptions options = PlayerOptions::game();
    options.setReducedMotion(!options.isReducedMotion());
    refresh();
}

void OptionsPopup::switchFullscreen() {
    engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    // Without a view nothing changes, and refresh() then shows the switch as off.
    if (view) view->setFullscreen(!view->isFullscreen());
    refresh();
}

void OptionsPopup::refresh() {
    const PlayerOptions options = PlayerOptions::game();
    auto light = [](std::vector<engine::WeakRef<engine::Sprite>>& steps, int lit) {
        for (size_t i = 0; i < steps.size(); ++i) {
            // The index is cast to int so that the comparison is signed: level 3 lights bars 0, 1
            // and 2, and a level of 0 or below lights none.
            if (engine::Sprite* bar = steps[i].get()) bar->setSpriteFrame(static_cast<int>(i) < lit ? kStepOn : kStepOff);
        }
    };
    // Muted, the bars keep the levels the sound comes back at.
    light(musicSteps_, options.musicSteps());
    light(effectsSteps_, options.effectsSteps());
    if (auto* toggle = motion_.get()) toggle->setSelectedIndex(options.isReducedMotion() ? 1 : 0);
    const engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    if (auto* toggle = fullscreen_.get()) toggle->setSelectedIndex(view && view->isFullscreen() ? 1 : 0);
}

// Counts from the frames the bars display, not from the options, so it tells what refresh() really
// painted. A bar that is gone, or a lit frame missing from the cache, counts as unlit.
int OptionsPopup::litSteps(const std::vector<engine::WeakRef<engine::Sprite>>& steps) {
    int lit = 0;
    for (const auto& step : steps) {
        const engine::Sprite* bar = step.get();
        const engine::SpriteFrame* on = bar ? engine::SpriteFrameCache::getInstance().getSpriteFrameByName(kStepOn) : nullptr;
        if (bar && on && bar->isFrameDisplayed(on)) ++lit;
    }
    return lit;
}

// The popup leaves the tree before the callback runs, so the callback finds the scene without it.
// An empty callback is skipped, since calling an empty std::function throws.
void OptionsPopup::close() {
    engine::RefPtr<OptionsPopup> keep(this);  // the callback may drop the last other reference
    removeFromParentAndCleanup(true);
    if (closed_) closed_();
}

}  // namespace nubo
