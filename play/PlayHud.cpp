// Layout of the heads-up display, in points of each node's parent.
#include "play/PlayHud.h"

#include <cmath>
#include <string>

#include "engine/Menu.h"
#include "play/LevelParameters.h"
#include "play/PlayPopups.h"
#include "shell/ui/MenuItemSpriteScale.h"
#include "store/PlayMode.h"

namespace nubo {

namespace {

// Builds the display once as a tree hanging from the time bar's back, then updates it through weak
// references. The scene graph owns the nodes, so the show methods do nothing when their node is
// absent. The play mode decides which parts appear and where the plates sit. No score, gem count
// or marker state is stored apart from the nodes: what is shown is the state, and the star markers
// are read back from it.
constexpr const char* kDisplayFont = "fonts/text 2-export.fnt";
// The back is drawn for a screen this wide; narrower screens shrink it.
constexpr float kDesignedBarWidth = 1136.0f;
// The back picture has a window for the seconds this far right of its middle, level with the bar.
constexpr float kSecondsOffset = 288.0f;

constexpr float kLevelNumberGap = 4;  // points between the level caption and its number

// The position is in the parent's coordinates. The returned pointer is non-owning: the parent
// keeps the sprite alive after the caller's reference ends.
engine::Sprite* place(engine::Node* parent, const engine::RefPtr<engine::Sprite>& sprite, const engine::Vec2& anchor,
                      const engine::Vec2& position) {
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite.get();
}

// The factory call is given only the horizontal alignment, so setAlignment is needed to bring in
// the vertical one.
engine::RefPtr<engine::Label> displayLabel(const std::string& text, engine::TextHAlignment h, engine::TextVAlignment v) {
    auto label = engine::Label::createWithBMFont(kDisplayFont, text, h);
    label->setAlignment(h, v);
    return label;
}

}  // namespace

// The back must come first: each of the four builders below fetches it and uses it without a null
// check.
void PlayHud::build(engine::Node* parent, const engine::Size& visible, int playMode, int level,
                    const std::string& languageCode, ShopCallback openShop) {
    auto back = engine::Sprite::createWithSpriteFrameName("play-timer-bg1.png");
    // The anchor at the top middle pins the back to the screen's upper edge, so shrinking it below
    // pulls its lower edge up instead of opening a gap above.
    timeBarBack_ = place(parent, back, {0.5f, 1.0f}, {visible.width / 2, visible.height});
    // A screen 960 wide gives 960 / 1136, about 0.85; wider screens keep scale 1. Plates, bar and
    // labels are descendants of the back and shrink with it, so their offsets need no correction.
    if (visible.width < kDesignedBarWidth) back->setScale(visible.width / kDesignedBarWidth);
    buildTimeBar(playMode);
    buildLevelPlate(playMode, level, languageCode);
    buildScorePlate(playMode);
    buildGemPlate(playMode, std::move(openShop));
}

void PlayHud::buildTimeBar(int playMode) {
    engine::Sprite* back = timeBarBack_.get();
    const engine::Size& b = back->getContentSize();
    auto bar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("play-timer-time.png"));
    bar->setType(engine::ProgressTimer::Type::BAR);
    // Only the x of the midpoint matters, as the change rate is 0 vertically.
    bar->setMidpoint({0.0f, 1.0f});
    bar->setBarChangeRate({1.0f, 0.0f});  // fills from the left
    bar->setPercentage(100.0f);
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setPosition(b.width / 2 - 25, 45);
    back->addChild(bar);
    timeBar_ = bar.get();

    auto seconds = engine::Label::createWithTTF("0s", "SKRANJI-BOLD.TTF", 22);
    seconds->setTextColor({30, 52, 110, 255});
    seconds->setAnchorPoint({0.5f, 0.5f});
    seconds->setPosition(b.width / 2 + kSecondsOffset, 45);
    back->addChild(seconds);
    secondsLabel_ = seconds.get();
    // In an endless run both marker references stay empty, so showStarMarkers has no effect and
    // starMarkers reports neither.
    if (playMode != kNormalMode) return;  // an endless run earns no stars

    // Each marker sits where the bar's edge hides it: at 30 % and 50 % of its length.
    auto two = engine::Sprite::create("map/star2.png");
    bar->addChild(two);
    // A normalized position is a fraction of the parent's size: on a bar 400 wide the markers
    // stand at x 120 and 200, and they stay right if the bar picture changes width.
    two->setNormalizedPosition({0.3f, 0.5f});
    starMarkTwo_ = two.get();
    auto three = engine::Sprite::create("map/star3.png");
    bar->addChild(three);
    three->setNormalizedPosition({0.5f, 0.5f});
    starMarkThree_ = three.get();
}

void PlayHud::buildLevelPlate(int playMode, int level, const std::string& languageCode) {
    engine::Sprite* back = timeBarBack_.get();
    const engine::Size& b = back->getContentSize();
    auto plate = engine::Sprite::createWithSpriteFrameName("thanh level.png");
    levelPlate_ = place(back, plate, {0.5f, 1.0f}, {b.width / 2 - 250, b.height});
    // An endless run still gets the plate and its label, merely hidden, so their getters give
    // nodes in both modes.
    plate->setVisible(playMode == kNormalMode);
    const engine::Size& p = plate->getContentSize();
    engine::Sprite* caption =
        place(plate,
              engine::Sprite::createWithSpriteFrameName(
                  PlayPopups::getTextMuliLanguage("level.png", "level_vi.png", languageCode)),
              {0.0f, 0.5f}, {40, p.height / 2});
    auto label = displayLabel(LevelParameters::worldStageText(level), engine::TextHAlignment::RIGHT,
                              engine::TextVAlignment::TOP);
    // Anchored at its right edge, the number grows leftwards towards the caption, and shrinking it
    // later leaves that right edge in place.
    label->setAnchorPoint({1.0f, 0.5f});
    label->setPosition(p.width / 2 + 80, p.height + 10);
    // From world 10 on ("10-1") the number is wider than the room right of the caption: it shrinks to
    // fit rather than run into the caption.
    const float captionRight = caption ? caption->getBoundingBox().maxX() : 40;
    // With a plate 200 wide the label's right edge is at 180; a caption ending at 120 leaves 180 -
    // 120 - 4 = 56, so a number 70 wide is scaled by 0.8. The room > 0 test keeps the scale from
    // becoming zero or negative.
    const float room = label->getPositionX() - captionRight - kLevelNumberGap;
    const float width = label->getContentSize().width;
    if (width > room && room > 0) label->setScale(room / width);
    plate->addChild(label);
    levelLabel_ = label.get();
}

void PlayHud::buildScorePlate(int playMode) {
    engine::Sprite* back = timeBarBack_.get();
    const engine::Size& b = back->getContentSize();
    // Normal mode spreads three plates over the bar, at -250, +20 and +250 from the middle. An
    // endless run shows only gems and score, so these two sit evenly at -150 and +150.
    float x = playMode == kNormalMode ? b.width / 2 + 250 : b.width / 2 + 150;
    auto plate = engine::Sprite::createWithSpriteFrameName("thanh money.png");
    place(back, plate, {0.5f, 1.0f}, {x, b.height});
    const engine::Size& p = plate->getContentSize();
    place(plate, engine::Sprite::createWithSpriteFrameName("gold.png"), {0.5f, 0.5f}, {20, p.height / 2});
    auto label = displayLabel("0", engine::TextHAlignment::RIGHT, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(p.width / 2, p.height + 9);
    plate->addChild(label);
    scoreLabel_ = label.get();
}

void PlayHud::buildGemPlate(int playMode, ShopCallback openShop) {
    engine::Sprite* back = timeBarBack_.get();
    const engine::Size& b = back->getContentSize();
    // The gem plate's half of the placing in buildScorePlate; change both together, or the plates
    // may overlap.
    float x = playMode == kNormalMode ? b.width / 2 + 20 : b.width / 2 - 150;
    auto plate = engine::Sprite::createWithSpriteFrameName("thanh money.png");
    place(back, plate, {0.5f, 1.0f}, {x, b.height});
    const engine::Size& p = plate->getContentSize();

    auto shop = MenuItemSpriteScale::create("cong.png", 0.95f, std::move(openShop), false);
    shop->setName("shop");
    shop->setAnchorPoint({1.0f, 0.5f});
    shop->setPosition(p.width, p.height / 2);
    shopButton_ = shop.get();
    // The button needs a menu around it to receive presses. The menu sits at the plate's origin,
    // so the button's position can be given in plate coordinates.
    auto menu = engine::Menu::create({shop.get()});
    menu->setPosition(0, 0);
    plate->addChild(menu);

    place(plate, engine::Sprite::createWithSpriteFrameName("gem.png"), {0.5f, 0.5f}, {20, p.height / 2});
    auto label = displayLabel("0", engine::TextHAlignment::RIGHT, engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(p.width / 2, p.height + 9);
    plate->addChild(label);
    liveLabel_ = label.get();
}

// The label starts as "0" and changes only through this call. Before build, or once the label is
// gone, the call does nothing.
void PlayHud::showScore(int score) {
    if (engine::Label* label = scoreLabel_.get()) label->setString(std::to_string(score));
}

void PlayHud::showLive(int live) {
    if (engine::Label* label = liveLabel_.get()) label->setString(std::to_string(live));
}

// The value is read back from the bar, not echoed, so the caller gets what the bar really holds.
// Without a bar the result is 0, the same as for an empty one.
float PlayHud::showTimePercent(float percent) {
    engine::ProgressTimer* bar = timeBar_.get();
    if (!bar) return 0.0f;
    bar->setPercentage(percent);
    return bar->getPercentage();
}

void PlayHud::showSecondsLeft(float seconds) {
    engine::Label* label = secondsLabel_.get();
    if (!label) return;
    // 4.2 shows as "5s" and 0.3 as "1s", so "0s" appears only when no time is left. The comparison
    // also sends a NaN to 0 before it could reach the cast to int.
    const int whole = seconds > 0 ? static_cast<int>(std::ceil(seconds)) : 0;
    label->setString(std::to_string(whole) + "s");
}

void PlayHud::showStarMarkers(const PlayRules::StarMarkers& markers) {
    if (engine::Sprite* two = starMarkTwo_.get()) two->setVisible(markers.two);
    if (engine::Sprite* three = starMarkThree_.get()) three->setVisible(markers.three);
}

PlayRules::StarMarkers PlayHud::starMarkers() const {
    PlayRules::StarMarkers markers;
    engine::Sprite* two = starMarkTwo_.get();
    engine::Sprite* three = starMarkThree_.get();
    // A missing marker counts as not shown, so this also works in endless mode and before build.
    markers.two = two && two->isVisible();
    markers.three = three && three->isVisible();
    return markers;
}

// The content height ignores the node's own scale, so it is multiplied in: a back 100 high on a
// screen 960 wide gives about 85. Before build the result is 0.
float PlayHud::barHeight() const {
    engine::Sprite* back = timeBarBack_.get();
    return back ? back->getContentSize().height * back->getScaleY() : 0.0f;
}

}  // namespace nubo
