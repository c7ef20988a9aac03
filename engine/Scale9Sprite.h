// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the centre
// along both, so one small picture frames panels and buttons of any size.
//
// Cap insets give the centre slice as a rectangle in the picture's own pixels (origin top left); an
// empty rectangle means the middle third each way. The content size is the size drawn (the preferred
// size); smaller than the two caps together, the caps shrink to fit. A trimmed atlas frame is sliced
// as its trimmed picture. Missing pictures or frames log and leave an empty node (nothing drawn).
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create();
    static RefPtr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    // Each returns false (after logging) when the picture or frame is missing.
    bool initWithFile(const std::string& file, const Rect& capInsets = Rect());
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    // Keeps the current content size unless the sprite had no picture yet (it then takes the picture's).
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    Size getOriginalSize() const;
    void setContentSize(const Size& size) override;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    Scale9Sprite();

private:
    struct Slice {
        Vec2 positions[4];  // bottom-left, bottom-right, top-right, top-left, node space
        Vec2 texCoords[4];
    };
    void updateSlices();

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    std::vector<Slice> slices_;
};

}  // namespace engine
