// Reading the .fnt text format.
#include "engine/BMFontConfiguration.h"

#include <cstdlib>
#include <sstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MediaText.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    using Fonts = std::map<std::string, std::shared_ptr<const BMFontConfiguration>>;
    // The initializer runs once, on the first use of the cache, so the reset hook is registered a
    // single time. Clearing the map drops only the cache's share of each font; one still held
    // elsewhere lives on.
    static Fonts& fonts = [] () -> Fonts& {
        static Fonts made;
        Director::getInstance().setResetHook(Director::ResetOrder::Fonts, [] { made.clear(); });
        return made;
    }();
    return fonts;
}

// key=value pairs of one line; quoted values may hold spaces.
std::map<std::string, std::string> pairsOf(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starts at the first blank, which skips the tag word; a line without blanks gives an empty
    // map. For example, page id=0 file="my font.png" gives id as 0 and file as my font.png.
    size_t i = line.find_first_of(" \t");
    while (i != std::string::npos && i < line.size()) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string::npos) break;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            // Without a closing quote the value takes the rest of the line, and i becomes npos,
            // which ends the loop.
            value = line.substr(v + 1, close == std::string::npos ? std::string::npos : close - v - 1);
            i = close == std::string::npos ? std::string::npos : close + 1;
        } else {
            // Stopping at \r as well keeps the carriage return of a Windows line ending out of the
            // last value.
            size_t end = line.find_first_of(" \t\r", v);
            value = line.substr(v, end == std::string::npos ? std::string::npos : end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// A missing key and text that is not a number both read as 0, so callers cannot tell either from a
// real 0.
float number(const std::map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(key);
    return it == pairs.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

}  // namespace

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::forFile(const std::string& fntFile) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fntFile);
    if (path.empty()) {
        log("bitmap font: no file %s", fntFile.c_str());
        return nullptr;
    }
    auto& fonts = cache();
    // The key is the resolved path, so different names that lead to the same file share one font.
    if (auto it = fonts.find(path); it != fonts.end()) return it->second;
    auto font = parse(FileUtils::getInstance().getStringFromFile(path), path);
    // A failed parse is not cached: the next request reads the file and logs again.
    if (font) fonts[path] = font;
    return font;
}

// Fonts already handed out stay valid through their shared pointers; the next forFile reads the
// file afresh.
void BMFontConfiguration::purgeCache() { cache().clear(); }

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::parse(const std::string& text,
                                                                      const std::string& fullPath) {
    auto font = std::make_shared<BMFontConfiguration>();
    font->path_ = fullPath;
    bool haveCommon = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The whole first word is compared, so a chars or kernings count line is not taken for
        // char or kerning. Lines with other tags are ignored.
        std::string tag = line.substr(0, line.find_first_of(" \t\r"));
        auto pairs = pairsOf(line);
        if (tag == "common") {
            font->lineHeight_ = number(pairs, "lineHeight");
            font->base_ = number(pairs, "base");
            // A common line with no lineHeight, or one of 0 or less, does not count, and the font
            // is refused at the end.
            haveCommon = font->lineHeight_ > 0;
        } else if (tag == "page") {
            int id = static_cast<int>(number(pairs, "id"));
            std::string file = pairs["file"];
            std::string picture = mediatext::resolveBeside(fullPath, file);
            Texture2D* texture = picture.empty() ? nullptr : TextureCache::getInstance().addImage(picture);
            if (!texture) log("bitmap font %s: cannot read its page picture %s", fullPath.c_str(), file.c_str());
            // A page whose picture cannot be read still gets a texture object, so its id stays
            // known and the font loads despite the failure.
            font->pages_[id] = texture ? RefPtr<Texture2D>(texture) : Texture2D::create();
        } else if (tag == "char") {
            Glyph g;
            g.rect = Rect(number(pairs, "x"), number(pairs, "y"), number(pairs, "width"), number(pairs, "height"));
            g.xOffset = number(pairs, "xoffset");
            g.yOffset = number(pairs, "yoffset");
            g.xAdvance = number(pairs, "xadvance");
            g.page = static_cast<int>(number(pairs, "page"));
            // The id passes through a float, which holds whole numbers exactly up to 16,777,216,
            // well above the highest Unicode code point, 1,114,111. A repeated id replaces the
            // earlier glyph.
            font->glyphs_[static_cast<char32_t>(number(pairs, "id"))] = g;
        } else if (tag == "kerning") {
            auto first = static_cast<char32_t>(number(pairs, "first"));
            auto second = static_cast<char32_t>(number(pairs, "second"));
            // The pair is ordered: first=65 second=86 amount=-2 makes kerning(65, 86) return -2,
            // while kerning(86, 65) stays 0 unless it has its own line.
            font->kernings_[{first, second}] = number(pairs, "amount");
        }
    }
    // Checked only after the last line, so common, page and char lines may come in any order.
    if (!haveCommon || font->glyphs_.empty()) {
        log("bitmap font %s is not a readable .fnt file", fullPath.c_str());
        return nullptr;
    }
    return font;
}

// The result points into this font's own map, so the caller must keep the font alive while using
// it; nullptr means the font has no such glyph.
const BMFontConfiguration::Glyph* BMFontConfiguration::glyph(char32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFontConfiguration::kerning(char32_t first, char32_t second) const {
    auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0.0f : it->second;
}

// Gives nullptr for an id that no page line named. A glyph's page number is not checked during
// parsing, so it can lead here.
Texture2D* BMFontConfiguration::page(int id) const {
    auto it = pages_.find(id);
    return it == pages_.end() ? nullptr : it->second.get();
}

}  // namespace engine
