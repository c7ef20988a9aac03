// The TrueType font cache.
#include "engine/backend/TrueTypeFonts.h"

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
    if (!initialised_ || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(fullPath, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    TTF_Font* font = fullPath.empty() ? nullptr : TTF_OpenFont(fullPath.c_str(), pixelSize);
    if (!font) {
        log("fonts: cannot open font %s: %s", fullPath.c_str(), TTF_GetError());
    } else {
        TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts_[key].reset(font);
    return font;
}

void TrueTypeFonts::clear() { fonts_.clear(); }

}  // namespace engine
