// Finds the resource names in one of the game's C++ sources and how the code asks for each: as a sprite
// frame of an atlas, as a file under the resource folders, or, where the call cannot be told, either.
//
// How a name is told: the call it is passed to, looked up in a small table of the engine's and the UI
// kit's calls (Sprite::createWithSpriteFrameName wants a frame, Sprite::create a file,
// MenuItemSpriteScale::create a frame when its last argument is true...). A call not in the table is
// followed into its definition when that is in the same file (a helper function or a lambda): where
// the helper passes that parameter decides, with the helper's own bool or resource-type parameter read
// from the caller's argument. Names kept in a variable or array are followed to where the variable is
// passed. Names built with snprintf or with "a" + std::to_string(n) + "b" become patterns ("item%d.png").
// Names written rather than read (screenshots, files in the writable folder) and log formats are left out.
#pragma once

#include <string>
#include <vector>

namespace restest {

enum class Wanted { Frame, File, Either };

struct ResourceUse {
    std::string name;  // as the code forms it, "%d" where a number goes ("item%d.png")
    Wanted wanted = Wanted::Either;
    std::string where;  // "play/ItemBar.cpp:42"
    std::string how;    // the calls that decided, or why it could not be told
};

class SourceScanner {
public:
    // `where` names the file in the uses: a path relative to the repo root.
    std::vector<ResourceUse> scan(const std::string& source, const std::string& where) const;
};

// Whether a string the code holds is a resource name ("sound/go" counts: ".mp3" is added to it).
bool isResourceName(const std::string& text);

}  // namespace restest
