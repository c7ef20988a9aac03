// Drawing the desktop host's cards.
#include "host/CardStyle.h"

#include "engine/DrawNode.h"

namespace nubo {

namespace {
constexpr float kEdgeWidth = 3.0f;
constexpr float kButtonFontSize = 26.0f;
constexpr float kCrossInset = 0.3f;  // of the side, on each end
constexpr float kCrossRadius = 2.5f;
}  // namespace

engine::RefPtr<engine::LayerColor> CardStyle::dimmer() { return engine::LayerColor::create(DIM); }

engine::RefPtr<engine::LayerColor> CardStyle::panel(const engine::Size& size) {
    auto panel = engine::LayerColor::create(PANEL, size.width, size.height);
    auto edge = engine::DrawNode::create(kEdgeWidth);
    const float half = kEdgeWidth / 2;
    edge->drawRect({half, half}, {size.width - half, size.height - half}, PANEL_EDGE);
    panel->addChild(edge);
    return panel;
}

engine::RefPtr<engine::LayerColor> CardStyle::addTitledPanel(engine::Node* card, const engine::Size& size,
                                                              const std::string& title, float titleSize) {
    const engine::Size screen = card->getContentSize();
    card->addChild(dimmer());
    auto framed = panel(size);
    framed->setPosition((screen.width - size.width) / 2, (screen.height - size.height) / 2);
    card->addChild(framed, 1);
    auto heading = text(title, titleSize);
    heading->setPosition(size.width / 2, size.height - 48);
    framed->addChild(heading);
    return framed;
}

engine::RefPtr<engine::Label> CardStyle::text(const std::string& utf8, float fontSize, const engine::Color4B& color) {
    auto label = engine::Label::createWithTTF(utf8, FONT, fontSize);
    label->setTextColor(color);
    return label;
}

engine::RefPtr<engine::MenuItemSprite> CardStyle::anchoredAtCorner(engine::RefPtr<engine::MenuItemSprite> item) {
    item->setAnchorPoint({0, 0});
    return item;
}

engine::RefPtr<engine::LayerColor> CardStyle::buttonFace(const engine::Size& size, const engine::Color4B& color) {
    return engine::LayerColor::create(color, size.width, size.height);
}

engine::RefPtr<engine::MenuItemSprite> CardStyle::button(const std::string& caption, const engine::Size& size,
                                                         const engine::Color4B& color, const engine::Color4B& pressed,
                                                         engine::MenuItem::Callback callback) {
    auto normal = buttonFace(size, color);
    auto held = buttonFace(size, pressed);
    for (engine::LayerColor* face : {normal.get(), held.get()}) {
        auto label = text(caption, kButtonFontSize);
        label->setPosition(size.width / 2, size.height / 2);
        face->addChild(label);
    }
    return anchoredAtCorner(engine::MenuItemSprite::create(normal, held, std::move(callback)));
}

engine::RefPtr<engine::MenuItemSprite> CardStyle::closeButton(float side, engine::MenuItem::Callback callback) {
    auto normal = buttonFace({side, side}, QUIET_BUTTON);
    auto held = buttonFace({side, side}, QUIET_BUTTON_PRESSED);
    const float lo = side * kCrossInset;
    const float hi = side - lo;
    for (engine::LayerColor* face : {normal.get(), held.get()}) {
        auto cross = engine::DrawNode::create();
        cross->drawSegment({lo, lo}, {hi, hi}, kCrossRadius, TEXT);
        cross->drawSegment({lo, hi}, {hi, lo}, kCrossRadius, TEXT);
        face->addChild(cross);
    }
    return anchoredAtCorner(engine::MenuItemSprite::create(normal, held, std::move(callback)));
}

}  // namespace nubo
