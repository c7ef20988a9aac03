// Drawing the desktop host's cards with the game's pictures.
#include "host/CardStyle.h"

#include "engine/SpriteFrameCache.h"

namespace nubo {

namespace {
// Builds the parts of a card from atlas pictures: a dimmed background with a titled panel,
// captioned buttons and a close button. Pictures come through frame(), which loads the atlas first
// if needed, and captions through text(), whose default outline the callers then replace. The
// sizes here place text and ribbon relative to the picture that holds them.
constexpr float kTitleSize = 28;
constexpr float kTitleDrop = 70;   // the ribbon's centre below the panel's top edge, as on the pause popup
constexpr float kTitleRaise = 5;   // the ribbon's band sits above its middle (its tails hang lower)
constexpr float kTitleRoom = 230;  // the band's width inside the ribbon's tails
constexpr float kCaptionSize = 26;
constexpr float kCaptionRaise = 3;  // the candy face sits above its drop shadow
constexpr float kCornerInset = 55;  // the close button's centre from the panel's top right corner
constexpr uint8_t kHeld = 200;      // a held button's brightness (of 255)

// Only ever scales down: a label 460 wide in a room of 230 gets scale 0.5, and a shorter one is
// left alone. The test for `w > 0` keeps an empty label from being a divisor when `width` is
// negative.
void shrinkToFit(engine::Label* label, float width) {
    const float w = label->getContentSize().width;
    if (w > width && w > 0) label->setScale(width / w);
}
}  // namespace

void CardStyle::ensureAtlas() {
    auto& cache = engine::SpriteFrameCache::getInstance();
    // The panel's frame stands for the whole atlas: while it is cached, the file is not loaded
    // again.
    if (!cache.getSpriteFrameByName(PANEL_FRAME)) cache.addSpriteFramesWithFile(ATLAS);
}

engine::RefPtr<engine::Sprite> CardStyle::frame(const char* name) {
    ensureAtlas();
    return engine::Sprite::createWithSpriteFrameName(name);
}

engine::RefPtr<engine::LayerColor> CardStyle::dimmer() { return engine::LayerColor::create(DIM); }

engine::Sprite* CardStyle::addTitledPanel(engine::Node* card, const std::string& title) {
    const engine::Size screen = card->getContentSize();
    card->addChild(dimmer());
    auto panel = frame(PANEL_FRAME);
    panel->setName("panel");
    panel->setPosition(screen.width / 2, screen.height / 2);
    // Order 1 keeps the panel above the dimmer.
    card->addChild(panel, 1);
    const engine::Size size = panel->getContentSize();

    auto ribbon = frame(RIBBON_FRAME);
    ribbon->setName("title");
    // Measured from the panel's bottom edge: a panel 600 high puts the ribbon's centre at 530.
    ribbon->setPosition(size.width / 2, size.height - kTitleDrop);
    panel->addChild(ribbon);
    auto heading = text(title, kTitleSize, TEXT);
    // Must follow text(), which sets its own outline of 2.
    heading->enableOutline(RIBBON_RIM, 3);
    const engine::Size r = ribbon->getContentSize();
    heading->setPosition(r.width / 2, r.height / 2 + kTitleRaise);
    shrinkToFit(heading.get(), kTitleRoom);
    ribbon->addChild(heading);
    // The card now holds the panel, so the plain pointer stays good after the local reference
    // ends, for as long as the panel remains in the card.
    return panel.get();
}

engine::RefPtr<engine::Label> CardStyle::text(const std::string& utf8, float fontSize, const engine::Color4B& color) {
    auto label = engine::Label::createWithTTF(utf8, FONT, fontSize);
    label->setTextColor(color);
    label->enableOutline(TEXT_RIM, 2);
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

engine::RefPtr<engine::MenuItemSprite> CardStyle::button(const std::string& caption, bool quiet,
                                                         engine::MenuItem::Callback callback) {
    const char* face = quiet ? QUIET_BUTTON_FRAME : BUTTON_FRAME;
    auto normal = frame(face);
    auto held = frame(face);
    held->setColor({kHeld, kHeld, kHeld});
    // Each picture gets a label of its own, since a node can have only one parent.
    for (engine::Sprite* picture : {normal.get(), held.get()}) {
        auto label = text(caption, kCaptionSize, TEXT);
        label->enableOutline(quiet ? QUIET_BUTTON_RIM : BUTTON_RIM, 3);
        const engine::Size s = picture->getContentSize();
        label->setPosition(s.width / 2, s.height / 2 + kCaptionRaise);
        // Leaves 20 on either side: a button 200 wide gives its caption 160.
        shrinkToFit(label.get(), s.width - 40);
        picture->addChild(label);
    }
    auto item = engine::MenuItemSprite::create(normal, held, std::move(callback));
    // The caller places this item by its bottom left corner; closeButton() leaves the anchor as
    // created, because closeButtonPlace() gives a centre.
    item->setAnchorPoint({0, 0});
    return item;
}

engine::RefPtr<engine::MenuItemSprite> CardStyle::closeButton(engine::MenuItem::Callback callback) {
    auto normal = frame(CLOSE_FRAME);
    auto held = frame(CLOSE_FRAME);
    held->setColor({kHeld, kHeld, kHeld});
    return engine::MenuItemSprite::create(normal, held, std::move(callback));
}

engine::Vec2 CardStyle::closeButtonPlace(const engine::Size& panel) {
    // In the panel's own coordinates: a panel of 700 by 500 gives (645, 445).
    return {panel.width - kCornerInset, panel.height - kCornerInset};
}

}  // namespace nubo
