// Open TrueType fonts by file, size and outline width (engine-private), through SDL2_ttf. Main thread
// only. A font that cannot be opened is remembered as missing, so a bad file is logged once. Each file
// is read whole once and every size and outline of it is opened from those bytes: FreeType reading
// a file itself asks for every table and glyph with a seek and a read of its own (some 800 system
// calls for the first label of the game, before its first frame).
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace engine {

class TrueTypeFonts {
public:
    static TrueTypeFonts& getInstance();
    TrueTypeFonts();
    ~TrueTypeFonts();

    // nullptr when the file cannot be opened as a font (logged the first time, naming the file).
    TTF_Font* get(const std::string& fullPath, int pixelSize, int outline);
    // Closes every font.
    void clear();

private:
    struct Closer {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    // The file's bytes (empty when it could not be read), kept while a font opened from them is open.
    const std::string& bytesOf(const std::string& fullPath);

    std::map<std::string, std::string> files_;  // declared before fonts_, so closed after them
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<TTF_Font, Closer>> fonts_;
    bool initialised_ = false;
};

}  // namespace engine
