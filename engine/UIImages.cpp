/*
 * Builds the picture and text nodes that widgets show and changes them later through plain Node
 * pointers, so that callers need not know which sprite or label class stands behind them.
 */
#include "engine/UIImages.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

namespace engine::ui {

namespace {
constexpr const char* kDefaultFont = "fonts/arial.ttf";
constexpr Color4B kTextColor{255, 255, 255, 255};
constexpr Color4B kPlaceholderColor{170, 170, 170, 255};
}  // namespace

// Sprites log a missing picture or frame themselves and stay empty.
RefPtr<Node> makeImage(const std::string& name, TextureResType type) {
    if (type == TextureResType::PLIST) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}

RefPtr<Node> makeNineSliceImage(const std::string& name, TextureResType type, const Rect& capInsets) {
    if (type == TextureResType::PLIST) return Scale9Sprite::createWithSpriteFrameName(name, capInsets);
    return Scale9Sprite::create(name, capInsets);
}

void setNineSliceSize(Node* image, const Size& size) {
    if (image) image->setContentSize(size);
}

RefPtr<Node> makeText(const std::string& fontName, float fontSize) {
    // Starts out empty: the words come later through setTextShown, which also replaces the colour
    // set below.
    auto label = Label::createWithTTF("", fontName.empty() ? kDefaultFont : fontName, fontSize);
    label->setTextColor(kTextColor);
    return label;
}

Color4B defaultTextColor() { return kTextColor; }

void setTextShown(Node* text, const std::string& utf8, bool placeholder, const Color4B& color) {
    // The cast gives null both for a null pointer and for a node that is not a Label, so either
    // one is left untouched.
    auto* label = dynamic_cast<Label*>(text);
    if (!label) return;
    label->setString(utf8);
    label->setTextColor(placeholder ? kPlaceholderColor : color);
}

}  // namespace engine::ui
