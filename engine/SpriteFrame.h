// A named region of a texture: where a picture sits in its atlas, whether it is stored turned, and how
// it was trimmed. Sprites and nine-slice sprites draw frames.
//
// rect: the region in texture pixels (origin top left) with the picture's own (unturned) width and
// height. rotated: the picture is stored a quarter turn clockwise, so it covers rect.height x rect.width
// pixels of the texture from rect.origin. offset: the centre of the trimmed picture relative to the
// centre of the untrimmed one, in points with y up. originalSize: the untrimmed size (a sprite's
// content size).
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // The whole picture file (through the texture cache); nullptr when it cannot be read.
    static RefPtr<SpriteFrame> create(const std::string& file);
    // A region of a picture file; nullptr when it cannot be read.
    static RefPtr<SpriteFrame> create(const std::string& file, const Rect& rect);
    // The texture may be empty (a picture that failed to load): the frame keeps its declared size.
    static RefPtr<SpriteFrame> createWithTexture(Texture2D* texture, const Rect& rect);
    static RefPtr<SpriteFrame> createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                                 const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

    // The texture pixel (origin top left) under a point of the trimmed picture given in its own pixels
    // (origin top left, 0..rect width, 0..rect height), accounting for the quarter turn.
    Vec2 texturePixelAt(float px, float py) const;
    // The same, as 0..1 texture coordinates.
    Vec2 texCoordAt(float px, float py) const;

private:
    SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
