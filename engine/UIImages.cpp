#include "engine/UIImages.h"

#include "engine/Label.h"
#include "engine/Log.h"

namespace engine::ui {

RefPtr<Node> makeImage(const std::string& name, TextureResType type) {
    (void)type;
    log("ui: pictures are not available yet: %s", name.c_str());
    return Node::create();
}

RefPtr<Node> makeNineSliceImage(const std::string& name, TextureResType type, const Rect& capInsets) {
    (void)capInsets;
    return makeImage(name, type);
}

void setNineSliceSize(Node* image, const Size& size) {
    if (image) image->setContentSize(size);
}

}  // namespace engine::ui

namespace engine::ui {

namespace {
constexpr Color4B kPlaceholderColor{255, 255, 255, 128};
}  // namespace

RefPtr<Node> makeText(const std::string& fontName, float fontSize) {
    // Without a font file there is nothing to draw the text with.
    if (fontName.empty()) return Node::create();
    return Label::createWithTTF("", fontName, fontSize);
}

void setTextShown(Node* text, const std::string& utf8, bool placeholder) {
    auto* label = dynamic_cast<Label*>(text);
    if (!label) return;
    label->setTextColor(placeholder ? kPlaceholderColor : Color4B::WHITE);
    label->setString(utf8);
}

}  // namespace engine::ui
