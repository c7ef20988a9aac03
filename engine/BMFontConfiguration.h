// A bitmap font read from the text .fnt format: "info", "common", "page", "chars", "char" and
// "kerning" lines of key=value pairs (see docs/engine-formats.md). Page pictures are found beside the
// .fnt file first, then as resource names. Parsed fonts are cached by full path. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class BMFontConfiguration {
public:
    struct Glyph {
        Rect rect;          // in the page picture, pixels, origin top left
        float xOffset = 0;  // from the pen to the picture's left edge
        float yOffset = 0;  // from the line's top down to the picture's top edge
        float xAdvance = 0;
        int page = 0;
    };

    // The cached font for a .fnt file, read on first use; nullptr (logged, naming the file) when the
    // file is missing or has no "common" line or no glyph.
    static std::shared_ptr<const BMFontConfiguration> forFile(const std::string& fntFile);
    static void purgeCache();
    // Parses a font's text; `fullPath` locates its pages. nullptr (logged) when unusable.
    static std::shared_ptr<const BMFontConfiguration> parse(const std::string& text, const std::string& fullPath);

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const Glyph* glyph(char32_t codePoint) const;
    float kerning(char32_t first, char32_t second) const;
    // The page picture (an empty texture when it could not be read).
    Texture2D* page(int id) const;
    const std::string& getPath() const { return path_; }

private:
    std::string path_;
    float lineHeight_ = 0;
    float base_ = 0;
    std::map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kernings_;
    std::map<int, RefPtr<Texture2D>> pages_;
};

}  // namespace engine
