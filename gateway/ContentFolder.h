// Where nubo-gateway's shipped content folder is when --content does not say: the installed copy for
// an installed program, the checkout's gateway/content for a program run from its build folder.
#pragma once

#include <string>

namespace nubo::gateway {

class ContentFolder {
public:
    // The first folder holding "ads.json" of, from the program's own folder upwards at each level:
    // "share/nubo-gateway/content" (an installed copy, wherever its prefix), then "gateway/content"
    // (a checkout the program was built in); else the installed folder this build was configured
    // for (`installed`), which a content error then names.
    static std::string find(const std::string& program, const std::string& installed);
    // The same search from the running program (/proc/self/exe) and the configured install folder.
    static std::string find();
    static bool holdsContent(const std::string& dir);
};

}  // namespace nubo::gateway
