// Where the game's pictures, sounds and levels are: the same answer for the game, the board sandbox
// and the tools, from a build folder anywhere, the checkout, or an installed copy.
#pragma once

#include <string>

namespace nubo {

class ResourceFolder {
public:
    // The first folder holding "iphone-hd" of: $NUBO_RESOURCES_DIR (taken as given even without it);
    // "resources" in the program's folder or a folder above it; "share/nubo-connect" beside the
    // program's bin/ or games/ (an installed copy, wherever its prefix); the installed data folder
    // this build was configured for. "resources" when none holds it.
    static std::string find();
    // Whether a folder holds the game's resources.
    static bool holdsResources(const std::string& dir);
};

}  // namespace nubo
