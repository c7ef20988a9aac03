// The shipped content folder, found from the program's place so no build folder is baked into it.
#include "gateway/ContentFolder.h"

#include <filesystem>
#include <system_error>

#ifndef NUBO_GATEWAY_INSTALLED_CONTENT
#define NUBO_GATEWAY_INSTALLED_CONTENT ""
#endif

namespace nubo::gateway {

namespace fs = std::filesystem;

bool ContentFolder::holdsContent(const std::string& dir) {
    std::error_code ec;
    // An empty `dir` is refused first, because the joined path would then be "ads.json" in the
    // working directory. With `ec`, a failed lookup counts as false instead of throwing.
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "ads.json", ec);
}

std::string ContentFolder::find(const std::string& program, const std::string& installed) {
    if (!program.empty()) {
        for (fs::path dir = fs::path(program).parent_path(); !dir.empty(); dir = dir.parent_path()) {
            for (const fs::path& candidate : {dir / "share" / "nubo-gateway" / "content", dir / "gateway" / "content"}) {
                if (holdsContent(candidate.string())) return candidate.string();
            }
            // The parent of "/" is "/" itself, so without this break an absolute path would loop
            // forever; a relative one ends at the empty path.
            if (dir == dir.parent_path()) break;
        }
    }
    return installed;
}

std::string ContentFolder::find() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link passes an empty program, which skips the walk and gives the configured
    // folder.
    return find(ec ? std::string() : exe.string(), NUBO_GATEWAY_INSTALLED_CONTENT);
}

}  // namespace nubo::gateway
