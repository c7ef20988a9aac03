// The TrueType font cache.
#include "engine/backend/TrueTypeFonts.h"

#include <cstdint>
#include <fstream>

#include "engine/Log.h"

namespace engine {

TrueTypeFonts& TrueTypeFonts::getInstance() {
    static TrueTypeFonts instance;
    return instance;
}

TrueTypeFonts::TrueTypeFonts() {
    initialised_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!initialised_) log("fonts: cannot start SDL_ttf: %s", TTF_GetError());
}

TrueTypeFonts::~TrueTypeFonts() { clear(); }

TTF_Font* TrueTypeFonts::get(const std::string& fullPath, int pixelSize, int outline) {
    // These refusals are neither cached nor logged, unlike a failed open below.
    if (!initialised_ || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(fullPath, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    TTF_Font* font = nullptr;
    // SDL_RWFromConstMem takes an int size, so a file over INT32_MAX bytes is refused before the
    // cast could mangle it.
    if (const std::string& bytes = bytesOf(fullPath); !bytes.empty() && bytes.size() <= INT32_MAX) {
        // SDL_ttf frees the memory reader with the font; the bytes stay in files_.
        font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
    } else {
        // SDL_ttf was never called on this path, so the log below would otherwise print a stale
        // error.
        TTF_SetError("cannot read the file");
    }
    if (!font) {
        log("fonts: cannot open font %s: %s", fullPath.c_str(), TTF_GetError());
    } else {
        TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A null font is stored too; the lookup above then returns it without another attempt until
    // clear().
    fonts_[key].reset(font);
    return font;
}

// Open fonts read from the returned string's buffer. Map nodes stay put as other files are added,
// so that buffer remains valid until clear().
const std::string& TrueTypeFonts::bytesOf(const std::string& fullPath) {
    auto [it, added] = files_.try_emplace(fullPath);
    if (added && !fullPath.empty()) {
        std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size > 0) {
            it->second.resize(static_cast<size_t>(size));
            // A short read leaves the entry empty, so a truncated font is never opened.
            if (!in.seekg(0).read(it->second.data(), size)) it->second.clear();
        }
    }
    return it->second;
}

void TrueTypeFonts::clear() {
    // Fonts go first because they still point into files_; pointers handed out by get() dangle
    // afterwards.
    fonts_.clear();
    files_.clear();
}

}  // namespace engine
