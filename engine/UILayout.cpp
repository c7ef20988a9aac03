/*
 * Keeps one background node in step with the stored name, type, nine-slice flag and insets.
 * Changing the picture goes through rebuildBackground, which drops the old node and makes a new
 * one, while a resize only goes through placeBackground, which fits the node already there.
 * Clipping is worked out on request from the current transform and size.
 */
#include "engine/UILayout.h"

#include "engine/UIImages.h"

namespace engine::ui {

RefPtr<Layout> Layout::create() { return RefPtr<Layout>(new Layout()); }

Layout::Layout() { setAnchorPoint({0, 0}); }

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
    backgroundName_ = name;
    backgroundType_ = type;
    rebuildBackground();
}

void Layout::removeBackGroundImage() {
    backgroundName_.clear();
    rebuildBackground();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (scale9_ == enabled) return;
    scale9_ = enabled;
    rebuildBackground();
}

void Layout::setBackGroundImageCapInsets(const Rect& insets) {
    capInsets_ = insets;
    // A plain picture has no use for insets; they wait here until nine-slice is switched on, which
    // rebuilds.
    if (scale9_) rebuildBackground();
}

void Layout::rebuildBackground() {
    if (background_) removeProtectedChild(background_);
    background_ = nullptr;
    if (backgroundName_.empty()) return;
    background_ = scale9_ ? makeNineSliceImage(backgroundName_, backgroundType_, capInsets_)
                          : makeImage(backgroundName_, backgroundType_);
    addProtectedChild(background_, -1);
    placeBackground();
}

void Layout::placeBackground() {
    if (!background_) return;
    const Size& size = getContentSize();
    if (scale9_) setNineSliceSize(background_, size);
    background_->setAnchorPoint({0.5f, 0.5f});
    background_->setPosition(size.width / 2, size.height / 2);
}

void Layout::setContentSize(const Size& size) {
    // Must come first, since placeBackground reads the new size back through getContentSize.
    Widget::setContentSize(size);
    placeBackground();
}

bool Layout::getClipRect(Rect& worldRect) const {
    if (!clipping_) return false;
    worldRect = worldBounds(getNodeToWorldTransform(), getContentSize());
    return true;
}

}  // namespace engine::ui
