// A menu item shown by one of three images: normal, selected (while pressed) and disabled.
//
// The images are children of the item. Each is placed at the item's origin with anchor (0, 0) when it
// is set; an anchor, position or scale given to it afterwards is kept (the game's shrinking button
// moves its selected image's anchor that way). The item's content size is the normal image's content
// size. A missing selected or disabled image falls back to the normal one.
#pragma once

#include "engine/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                         Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    // For derived items that build their images first.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

private:
    void replaceImage(RefPtr<Node>& slot, Node* image);
    void updateImagesVisibility();

    RefPtr<Node> normal_;
    RefPtr<Node> selected_;
    RefPtr<Node> disabled_;
};

}  // namespace engine
