// Text on screen, from a TrueType font (drawn through SDL2_ttf, with text colour, outline colour and
// width) or a bitmap font (.fnt pages of glyph pictures). UTF-8 throughout (Vietnamese letters
// included, as far as the font has them).
//
// Layout: lines break at "\n", and at spaces (or between letters of a word too long for a line) when a
// width is set (dimensions or max line width). Lines align left, centre or right within the widest line
// (or the width); with a height set, the block aligns top, centre or bottom within it (a TrueType
// label cuts what falls outside). The content size follows the text: the block's size, or the dimensions when both are set.
//
// The text is laid out (and a TrueType label's picture redrawn) at once on every change, on the main
// thread, so the content size is right as soon as a setter returns. A missing font logs a line naming
// it; the label then draws nothing and measures zero (or its dimensions).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class BMFontConfiguration;

class Label : public Node {
public:
    // fontFile: a resource name or full path of a .ttf/.otf file; fontSize in points (= pixels).
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // fntFile: a resource name or full path of a .fnt text file.
    static RefPtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                          TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // TrueType: the glyphs' colour; bitmap fonts: a tint over the glyph pictures.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TrueType only: an outline `width` points wide around each glyph (bitmap fonts ignore it).
    void enableOutline(const Color4B& color, int width = 1);
    void disableOutline();
    int getOutlineWidth() const { return outlineWidth_; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment);
    void setVerticalAlignment(TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // 0 leaves that side free: width 0 means no wrapping, height 0 means as tall as the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    // The distance between baselines of two lines, in points.
    float getLineHeight() const;
    float getFontSize() const { return fontSize_; }
    // Whether the font could be read.
    bool isFontReady() const;
    // The lines as laid out (after breaking).
    const std::vector<std::string>& getLines() const { return lines_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const override;

protected:
    Label();

private:
    struct Letter {
        Rect source;       // in its page picture
        Rect box;          // in node space
        int page = 0;
    };
    // Text measured by the label's font, for breaking lines.
    float measure(const std::string& line) const;
    void breakLines();
    void rebuild();
    void layoutTrueType();
    void layoutBitmap();
    Size blockSize(float widest, size_t lineCount) const;
    float wrapWidth() const;

    bool bitmap_ = false;
    std::string fontPath_;  // full path of the .ttf (empty when missing)
    std::shared_ptr<const BMFontConfiguration> bmFont_;
    float fontSize_ = 0;
    std::string text_;
    std::vector<std::string> lines_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineWidth_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;

    RefPtr<Texture2D> texture_;  // TrueType: the whole text drawn into one picture
    std::vector<Letter> letters_;  // bitmap fonts: one quad per glyph
};

}  // namespace engine
