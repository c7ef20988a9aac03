/*
 * Keeps up to three pictures and a title as protected children and shows one picture at a time.
 * File names are turned into nodes that go through the same setters as ready-made nodes, and each
 * setter then places its node and refreshes visibility. Changes of enabled or pressed state only
 * repeat that refresh. The normal picture sets the content size, from which the other positions
 * are derived.
 */
#include "engine/UIButton.h"

#include "engine/Label.h"
#include "engine/UIImages.h"

namespace engine::ui {

RefPtr<Button> Button::create() { return RefPtr<Button>(new Button()); }

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType type) {
    RefPtr<Button> button = create();
    button->loadTextures(normal, pressed, disabled, type);
    return button;
}

Button::Button() { setTouchEnabled(true); }

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    // The object returned by makeImage lives until the end of this statement, long enough for the
    // slot to take its own reference.
    setNormalImage(name.empty() ? nullptr : makeImage(name, type).get());
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    setPressedImage(name.empty() ? nullptr : makeImage(name, type).get());
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    setDisabledImage(name.empty() ? nullptr : makeImage(name, type).get());
}

void Button::replaceImage(RefPtr<Node>& slot, Node* image) {
    // Setting the same node again must not detach and re-attach it.
    if (slot == image) return;
    if (slot) removeProtectedChild(slot);
    slot = image;
    // Order -1 puts pictures behind the title, which is added at 1.
    if (image) addProtectedChild(image, -1);
}

void Button::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The size must change before anything is centred: a 200 by 80 picture puts every centre at
    // (100, 40). Without a normal picture the size is zero and the centres fall on the origin.
    setContentSize(image ? image->getContentSize() : Size());
    // Every picture is centred on the button, whatever its own size.
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (n) n->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    }
    placeTitle();
    updateShownImage();
}

void Button::setPressedImage(Node* image) {
    replaceImage(pressed_, image);
    if (image) image->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    updateShownImage();
}

void Button::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    if (image) image->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    updateShownImage();
}

void Button::setTitleNode(Node* title) {
    if (title_) removeProtectedChild(title_);
    title_ = title;
    if (title) addProtectedChild(title, 1);
    placeTitle();
}

void Button::setTitleText(const std::string& text) {
    titleText_ = text;
    rebuildTitleLabel();
}

void Button::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    rebuildTitleLabel();
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    rebuildTitleLabel();
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    rebuildTitleLabel();
}

// Each text, font, size or colour change builds a new label, which replaces any current title,
// including one given to setTitleNode.
void Button::rebuildTitleLabel() {
    if (titleText_.empty()) {
        setTitleNode(nullptr);
        return;
    }
    auto label = Label::createWithTTF(titleText_, titleFont_, titleSize_);
    label->setTextColor(Color4B(titleColor_));
    setTitleNode(label);
}

void Button::placeTitle() {
    if (!title_) return;
    title_->setAnchorPoint({0.5f, 0.5f});
    title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

// A disabled button without a disabled picture falls back to normal, never to pressed, even while
// highlighted.
Node* Button::getShownImage() const {
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isEnabled() && isHighlighted() && pressed_) return pressed_.get();
    return normal_.get();
}

void Button::updateShownImage() {
    Node* shown = getShownImage();
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (n) {
            // The setters position pictures by their middle, which holds only with this anchor.
            n->setAnchorPoint({0.5f, 0.5f});
            n->setVisible(n == shown);
        }
    }
}

void Button::setEnabled(bool enabled) {
    // The base class goes first, since choosing the picture reads isEnabled().
    Widget::setEnabled(enabled);
    updateShownImage();
}

void Button::onPressStateChanged() { updateShownImage(); }

}  // namespace engine::ui
