// Finding the game's resources from the environment, the program's own place and the installed folder.
#include "app/ResourceFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/GameNames.h"

#ifndef NUBO_INSTALLED_RESOURCES
#define NUBO_INSTALLED_RESOURCES ""
#endif

namespace nubo {

namespace fs = std::filesystem;

bool ResourceFolder::holdsResources(const std::string& dir) {
    std::error_code ec;
    // An empty dir is refused first: joined with "iphone-hd" it would become a relative path and
    // test the current directory instead.
    return !dir.empty() && fs::is_directory(fs::path(dir) / "iphone-hd", ec);
}

std::string ResourceFolder::find() {
    if (const char* env = std::getenv("NUBO_RESOURCES_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Walks from the program's folder up to the root, nearest folder first. A program at
        // /opt/game/bin/x tries /opt/game/bin/resources, then the two share places under
        // /opt/game/bin, then the same three under /opt/game, and so on.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (holdsResources((dir / "resources").string())) return (dir / "resources").string();
            const fs::path installed = dir / "share" / GameNames::kFolder;
            if (holdsResources(installed.string())) return installed.string();
            if (holdsResources((installed / "resources").string())) return (installed / "resources").string();
            // The parent of "/" is "/" again, so the loop's empty test alone would never end the
            // walk.
            if (dir == dir.parent_path()) break;
        }
    }
    if (holdsResources(NUBO_INSTALLED_RESOURCES)) return NUBO_INSTALLED_RESOURCES;
    return "resources";
}

}  // namespace nubo
