// A widget container: children placed by their own positions (absolute layout), an optional
// background picture under them (plain, centred, or nine-slice stretched over the whole layout) and
// optional clipping of everything it draws to its rectangle. Its anchor is (0, 0) unless set.
#pragma once

#include <string>

#include "engine/UIWidget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    // Only ABSOLUTE places children; the others are accepted and behave like it.
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    // Both clip to the layout's axis-aligned rectangle on screen.
    enum class ClippingType { STENCIL, SCISSOR };

    static RefPtr<Layout> create();

    void setLayoutType(Type type) { type_ = type; }
    Type getLayoutType() const { return type_; }

    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void removeBackGroundImage();
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return scale9_; }
    // Insets of the nine-slice centre, in picture points; empty: a third of the picture each way.
    void setBackGroundImageCapInsets(const Rect& insets);
    Node* getBackGroundImage() const { return background_.get(); }
    const std::string& getBackGroundImageName() const { return backgroundName_; }

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    void setClippingType(ClippingType type) { clippingType_ = type; }
    ClippingType getClippingType() const { return clippingType_; }

    void setContentSize(const Size& size) override;

protected:
    Layout();
    bool getClipRect(Rect& worldRect) const override;

private:
    void rebuildBackground();
    void placeBackground();

    RefPtr<Node> background_;
    std::string backgroundName_;
    TextureResType backgroundType_ = TextureResType::LOCAL;
    Rect capInsets_;
    Type type_ = Type::ABSOLUTE;
    ClippingType clippingType_ = ClippingType::STENCIL;
    bool scale9_ = false;
    bool clipping_ = false;
};

}  // namespace engine::ui
