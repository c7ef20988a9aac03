#include "engine/UIImages.h"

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

RefPtr<Node> makeText(const std::string& fontName, float fontSize) {
    (void)fontName;
    (void)fontSize;
    return Node::create();
}

void setTextShown(Node* text, const std::string& utf8, bool placeholder) {
    (void)text;
    (void)utf8;
    (void)placeholder;
}

}  // namespace engine::ui
