// A widget button: a normal, a pressed and an optional disabled picture (files or sprite frames) and
// an optional title. The pressed picture shows while a touch that began on the button is on it. Its
// content size is the normal picture's; children added by the caller are placed in that rectangle.
#pragma once

#include <string>

#include "engine/UIWidget.h"

namespace engine::ui {

class Button : public Widget {
public:
    static RefPtr<Button> create();
    // Empty names leave that picture out (pressed and disabled fall back to normal).
    static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                 const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // Pictures made elsewhere (any node; its content size counts).
    void setNormalImage(Node* image);
    void setPressedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getPressedImage() const { return pressed_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }
    // The picture drawn now.
    Node* getShownImage() const;

    // A title drawn centred over the pictures (any node, such as a label); nullptr removes it.
    void setTitleNode(Node* title);
    Node* getTitleNode() const { return title_.get(); }
    // A TrueType title (default "fonts/arial.ttf", 20 points, white); empty text removes it.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return titleText_; }
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);

    void setEnabled(bool enabled) override;

protected:
    Button();
    void onPressStateChanged() override;

private:
    void replaceImage(RefPtr<Node>& slot, Node* image);
    void updateShownImage();
    void placeTitle();
    void rebuildTitleLabel();

    RefPtr<Node> normal_;
    RefPtr<Node> pressed_;
    RefPtr<Node> disabled_;
    RefPtr<Node> title_;
    std::string titleText_;
    std::string titleFont_ = "fonts/arial.ttf";
    float titleSize_ = 20.0f;
    Color3B titleColor_ = Color3B::WHITE;
};

}  // namespace engine::ui
