// Labels: line breaking and alignment shared by TrueType and bitmap fonts; TrueType text drawn into
// one picture, bitmap text drawn glyph by glyph.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/BMFontConfiguration.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MediaText.h"
#include "engine/Renderer.h"
#include "engine/backend/SdlImage.h"
#include "engine/backend/TrueTypeFonts.h"

namespace engine {

namespace {

// Breaks a label's text into lines, measures them and lays them out as one TrueType picture or a
// list of bitmap glyph boxes. Setters store a value and, where it affects the layout, call
// rebuild(), which runs breakLines() and then the layout for the label's font kind; draw() uses
// the stored result and does no layout. measure() serves both the line breaking and the alignment,
// so the two agree on widths. Picture rows count downwards while node coordinates count upwards,
// and the layout and drawing code converts between them. A font that cannot be opened leaves a
// label that draws nothing.
TTF_Font* openFont(const std::string& path, float size, int outline) {
    if (path.empty()) return nullptr;
    return TrueTypeFonts::getInstance().get(path, static_cast<int>(std::lround(size)), outline);
}

// Paints a glyph coverage surface (its alpha) in one colour over dst at (x, y), straight alpha "over".
void paintCoverage(SDL_Surface* dst, SDL_Surface* coverage, int x, int y, const Color4B& color) {
    SurfacePtr argb;
    // The loop below reads coverage from the top byte of 32-bit pixels, so other formats are
    // converted first; argb keeps the converted copy alive until the function returns.
    if (coverage->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb.reset(SDL_ConvertSurfaceFormat(coverage, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) return;
        coverage = argb.get();
    }
    for (int sy = 0; sy < coverage->h; ++sy) {
        int dy = y + sy;
        // Parts outside dst are skipped, which lets callers pass negative positions or text larger
        // than the block.
        if (dy < 0 || dy >= dst->h) continue;
        const auto* srow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(coverage->pixels) + sy * coverage->pitch);
        uint8_t* drow = static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch;
        for (int sx = 0; sx < coverage->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            float sa = static_cast<float>(srow[sx] >> 24) / 255.0f * color.a / 255.0f;
            // Besides saving work, this keeps outA above zero for the division in mix.
            if (sa <= 0) continue;
            uint8_t* d = drow + dx * 4;
            float da = d[3] / 255.0f;
            // Colours are stored unmultiplied, so mix weights both by their alpha and divides by
            // the combined one. With sa 0.5 over da 0.5, outA is 0.75 and the new colour gets two
            // thirds of the weight.
            float outA = sa + da * (1 - sa);
            auto mix = [&](uint8_t src, uint8_t dstc) {
                return static_cast<uint8_t>(std::lround((src * sa + dstc * da * (1 - sa)) / outA));
            };
            // dst is written byte by byte as red, green, blue, alpha, so it must have four bytes
            // per pixel in that memory order.
            d[0] = mix(color.r, d[0]);
            d[1] = mix(color.g, d[1]);
            d[2] = mix(color.b, d[2]);
            d[3] = static_cast<uint8_t>(std::lround(outA * 255));
        }
    }
}

// Rendered in white because paintCoverage() takes just the alpha and applies the colour itself.
// The result is null when rendering fails, so callers test it.
SurfacePtr renderCoverage(TTF_Font* font, const std::string& line) {
    return SurfacePtr(TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255}));
}

// Offset of a line from the left edge: with room 200 and width 80 it is 0, 60 or 120. A line wider
// than the room gives a negative offset for CENTER and RIGHT, so it sticks out on both sides or on
// the left.
float alignX(TextHAlignment a, float room, float width) {
    switch (a) {
        case TextHAlignment::LEFT: return 0;
        case TextHAlignment::CENTER: return (room - width) / 2;
        case TextHAlignment::RIGHT: return room - width;
    }
    return 0;
}

// Offset measured downwards from the top of the block; layoutBitmap() turns it into upward
// coordinates.
float alignY(TextVAlignment a, float room, float height) {
    switch (a) {
        case TextVAlignment::TOP: return 0;
        case TextVAlignment::CENTER: return (room - height) / 2;
        case TextVAlignment::BOTTOM: return room - height;
    }
    return 0;
}

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() = default;

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    RefPtr<Label> label(new Label());
    label->fontPath_ = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (label->fontPath_.empty()) log("Label: no font file %s", fontFile.c_str());
    label->fontSize_ = fontSize;
    label->text_ = text;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    // The fields above are set directly so that the text is laid out once, not once per setter.
    label->rebuild();
    return label;
}

RefPtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                                      float maxLineWidth) {
    RefPtr<Label> label(new Label());
    // Set before rebuild(), since this flag decides how lines are measured and which layout runs.
    label->bitmap_ = true;
    label->bmFont_ = BMFontConfiguration::forFile(fntFile);
    if (!label->bmFont_) log("Label: no bitmap font %s", fntFile.c_str());
    label->fontSize_ = label->bmFont_ ? label->bmFont_->getLineHeight() : 0;
    label->text_ = text;
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = maxLineWidth;
    label->rebuild();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    if (!bitmap_) rebuild();  // bitmap text is tinted when drawn
}

// The outline narrows the wrap width and enlarges the block, so TrueType text needs new line
// breaks as well as a new picture.
void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(0, width);
    if (!bitmap_) rebuild();
}

void Label::disableOutline() { enableOutline(outlineColor_, 0); }

// The one-argument overload reaches the two-argument one through setHorizontalAlignment(), which
// fills in the current vertical alignment; the rebuild happens there.
void Label::setAlignment(TextHAlignment hAlignment) { setHorizontalAlignment(hAlignment); }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    rebuild();
}

void Label::setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }

void Label::setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }

void Label::setDimensions(float width, float height) {
    // Zero means that side is not fixed and follows the text; negative values are treated as zero.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    rebuild();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    rebuild();
}

float Label::getLineHeight() const {
    if (bitmap_) return bmFont_ ? bmFont_->getLineHeight() : 0.0f;
    // Opened without the outline: blockSize() and layoutTrueType() add the outline's room once for
    // the whole block, not per line.
    TTF_Font* font = openFont(fontPath_, fontSize_, 0);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) : 0.0f;
}

bool Label::isFontReady() const { return bitmap_ ? bmFont_ != nullptr : openFont(fontPath_, fontSize_, 0) != nullptr; }

float Label::measure(const std::string& line) const {
    if (bitmap_) {
        if (!bmFont_) return 0;
        float width = 0;
        char32_t previous = 0;
        for (char32_t cp : mediatext::decodeUtf8(line)) {
            const auto* g = bmFont_->glyph(cp);
            // A character the font lacks takes no width and does not become previous, so kerning
            // joins its neighbours. layoutBitmap() moves its pen by the same rules; change both
            // together or alignment drifts from the drawn text.
            if (!g) continue;
            width += bmFont_->kerning(previous, cp) + g->xAdvance;
            previous = cp;
        }
        return width;
    }
    TTF_Font* font = openFont(fontPath_, fontSize_, 0);
    int w = 0, h = 0;
    if (!font || line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

float Label::wrapWidth() const {
    // A fixed width wins over the maximum line width; zero from both means no wrapping.
    float width = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    // The outline takes room on both sides: width 200 with outline 3 leaves 194. The floor of 1
    // keeps a very narrow label from reaching zero, which would turn wrapping off.
    if (width > 0 && !bitmap_) width = std::max(1.0f, width - 2.0f * outlineWidth_);
    return width;
}

void Label::breakLines() {
    lines_.clear();
    if (text_.empty()) return;
    const float width = wrapWidth();
    size_t start = 0;
    // The bound includes text_.size() so that a trailing newline yields a last empty line: "a\n"
    // becomes "a" and "". Empty text returned above with no lines at all.
    while (start <= text_.size()) {
        size_t end = text_.find('\n', start);
        std::string paragraph = text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Text with "\r\n" line ends would otherwise carry the '\r' into measuring and drawing.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (width <= 0) {
            lines_.push_back(paragraph);
        } else {
            std::string current;
            size_t wordStart = 0;
            while (wordStart <= paragraph.size()) {
                size_t space = paragraph.find(' ', wordStart);
                std::string word = paragraph.substr(wordStart, space == std::string::npos ? std::string::npos : space - wordStart);
                // Two spaces in a row produce an empty word, so "a  b" keeps both when it fits.
                // Spaces at the start of a line vanish, because current is still empty there.
                std::string candidate = current.empty() ? word : current + " " + word;
                // The first word of a line is accepted whatever its width; the loop below splits
                // it if it is too wide.
                if (current.empty() || measure(candidate) <= width) {
                    current = candidate;
                } else {
                    lines_.push_back(current);
                    current = word;
                }
                // A word wider than the line breaks between its letters.
                while (measure(current) > width) {
                    auto lengths = mediatext::utf8CharacterLengths(current);
                    if (lengths.size() < 2) break;
                    // Lengths are in bytes, so a cut falls between characters and not inside one.
                    // At least one character goes on the line even if it is too wide, which makes
                    // current shorter on each pass; a single remaining character ends the loop.
                    size_t fit = lengths[0];
                    for (size_t i = 1; i < lengths.size() && measure(current.substr(0, fit + lengths[i])) <= width; ++i) {
                        fit += lengths[i];
                    }
                    lines_.push_back(current.substr(0, fit));
                    // The remainder stays in current, so the next word can still join it on the
                    // same line.
                    current = current.substr(fit);
                }
                if (space == std::string::npos) break;
                wordStart = space + 1;
            }
            lines_.push_back(current);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

Size Label::blockSize(float widest, size_t lineCount) const {
    float lineHeight = getLineHeight();
    float pad = bitmap_ ? 0.0f : 2.0f * outlineWidth_;
    float w = dimensions_.width > 0 ? dimensions_.width : (lineCount ? widest + pad : 0.0f);
    float h = dimensions_.height > 0 ? dimensions_.height : (lineCount ? lineHeight * lineCount + pad : 0.0f);
    // Rounded up to whole units, as the TrueType picture is created at this size. A widest line of
    // 100.4 with outline 2 and two lines of 30 gives 105 by 64.
    return {std::ceil(w), std::ceil(h)};
}

void Label::rebuild() {
    breakLines();
    if (bitmap_) {
        layoutBitmap();
    } else {
        layoutTrueType();
    }
}

void Label::layoutTrueType() {
    TTF_Font* font = openFont(fontPath_, fontSize_, 0);
    TTF_Font* outlineFont = outlineWidth_ > 0 ? openFont(fontPath_, fontSize_, outlineWidth_) : nullptr;
    // If the outlined font cannot be opened, pad is zero and the text is drawn without an outline.
    const int pad = outlineFont ? outlineWidth_ : 0;
    std::vector<float> widths;
    float widest = 0;
    for (const auto& line : lines_) {
        widths.push_back(measure(line));
        widest = std::max(widest, widths.back());
    }
    if (!font) {
        texture_ = nullptr;
        // With no font to measure by, the size is kept only when both sides are fixed; otherwise
        // it becomes the default size.
        setContentSize(Size(dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : Size()));
        return;
    }
    Size block = blockSize(widest, lines_.size());
    setContentSize(block);
    SurfacePtr target = sdlimage::createBlank(static_cast<int>(block.width), static_cast<int>(block.height));
    if (!target) {
        // Dropping the old picture makes draw() show nothing rather than outdated text.
        texture_ = nullptr;
        return;
    }
    const int lineSkip = TTF_FontLineSkip(font);
    // The outline's room is added once for all lines. Two lines of 30 with pad 2 are 64 high, so
    // centring in a block of 100 starts at 18.
    const float textHeight = static_cast<float>(lineSkip * lines_.size() + 2 * pad);
    const float top = std::floor(alignY(vAlignment_, block.height, textHeight));
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        int x = static_cast<int>(std::floor(alignX(hAlignment_, block.width, widths[i] + 2 * pad)));
        int y = static_cast<int>(top) + static_cast<int>(i) * lineSkip;
        if (outlineFont) {
            // The ring goes down first and the ink is painted over it, shifted by pad, because the
            // outlined rendering extends that far beyond the plain glyphs on each side.
            if (SurfacePtr ring = renderCoverage(outlineFont, lines_[i])) paintCoverage(target.get(), ring.get(), x, y, outlineColor_);
        }
        if (SurfacePtr ink = renderCoverage(font, lines_[i])) paintCoverage(target.get(), ink.get(), x + pad, y + pad, textColor_);
    }
    auto pixels = std::make_unique<TexturePixels>();
    pixels->surface = std::move(target);
    // An existing texture object is kept and given the new pixels; target was moved into them and
    // must not be used after this.
    if (texture_) {
        texture_->setPixels(std::move(pixels));
    } else {
        texture_ = Texture2D::createWithPixels(std::move(pixels), std::string());
    }
}

void Label::layoutBitmap() {
    // Cleared before the font check, so no letters of an earlier layout remain when it returns
    // early.
    letters_.clear();
    if (!bmFont_) {
        setContentSize(Size(dimensions_.width > 0 && dimensions_.height > 0 ? dimensions_ : Size()));
        return;
    }
    std::vector<float> widths;
    float widest = 0;
    for (const auto& line : lines_) {
        widths.push_back(measure(line));
        widest = std::max(widest, widths.back());
    }
    Size block = blockSize(widest, lines_.size());
    setContentSize(block);
    const float lineHeight = bmFont_->getLineHeight();
    const float top = alignY(vAlignment_, block.height, lineHeight * lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Node y runs upwards, so lines are counted down from the block's top edge: height 100,
        // top 20 and line height 30 put the first two lines' tops at 80 and 50.
        float lineTop = block.height - top - lineHeight * i;
        float pen = std::floor(alignX(hAlignment_, block.width, widths[i]));
        char32_t previous = 0;
        for (char32_t cp : mediatext::decodeUtf8(lines_[i])) {
            const auto* g = bmFont_->glyph(cp);
            if (!g) continue;
            pen += bmFont_->kerning(previous, cp);
            // A glyph without a picture, such as a space, adds no letter but still advances the
            // pen.
            if (g->rect.size.width > 0 && g->rect.size.height > 0) {
                Rect box(pen + g->xOffset, lineTop - g->yOffset - g->rect.size.height, g->rect.size.width,
                         g->rect.size.height);
                letters_.push_back({g->rect, box, g->page});
            }
            pen += g->xAdvance;
            previous = cp;
        }
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) const {
    if (opacity == 0) return;
    const Color3B& c = getColor();
    if (!bitmap_) {
        if (!texture_ || texture_->isEmpty()) return;
        const Size& s = getContentSize();
        // The text colour is already in the picture's pixels, so the tint carries the node's
        // colour and opacity alone.
        Color4B tint(c, opacity);
        // The bottom corners take texture v 1, because the picture's first row is its top.
        Vertex quad[4] = {{transform.apply({0, 0}), tint, {0, 1}},
                          {transform.apply({s.width, 0}), tint, {1, 1}},
                          {transform.apply({s.width, s.height}), tint, {1, 0}},
                          {transform.apply({0, s.height}), tint, {0, 0}}};
        renderer.drawQuad(*texture_, quad, BlendMode::Alpha);
        return;
    }
    if (!bmFont_) return;
    // Bitmap glyphs get the text colour here, multiplied by the node's colour per channel: 200
    // with 128 gives 100.
    Color4B tint(static_cast<uint8_t>(textColor_.r * c.r / 255), static_cast<uint8_t>(textColor_.g * c.g / 255),
                 static_cast<uint8_t>(textColor_.b * c.b / 255), static_cast<uint8_t>(textColor_.a * opacity / 255));
    for (const Letter& l : letters_) {
        // Letters of one label can lie on different font pages, so the page is looked up per
        // letter and a missing one skips that letter alone.
        Texture2D* page = bmFont_->page(l.page);
        if (!page || page->isEmpty()) continue;
        float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
        // Turns the glyph's pixel rectangle into fractions of its page: an edge at 64 on a page
        // 256 wide becomes 0.25.
        float u0 = l.source.minX() / tw, u1 = l.source.maxX() / tw, v0 = l.source.minY() / th, v1 = l.source.maxY() / th;
        Vertex quad[4] = {{transform.apply({l.box.minX(), l.box.minY()}), tint, {u0, v1}},
                          {transform.apply({l.box.maxX(), l.box.minY()}), tint, {u1, v1}},
                          {transform.apply({l.box.maxX(), l.box.maxY()}), tint, {u1, v0}},
                          {transform.apply({l.box.minX(), l.box.maxY()}), tint, {u0, v0}}};
        renderer.drawQuad(*page, quad, BlendMode::Alpha);
    }
}

}  // namespace engine
