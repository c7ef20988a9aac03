// Contact sheets of every atlas frame and every picture under resources/iphone-hd/ and its map/ folder,
// drawn by the engine's headless renderer: contact-sheet [OUT_DIR] [--resources DIR].
#include <cstdio>
#include <string>

#include "engine/FileUtils.h"
#include "tools/contact-sheet/ContactSheet.h"

// Takes an output folder and a resource root from the command line, points the engine's file
// lookup there, and has one ContactSheet draw three atlases and two folders, so problems() gathers
// them over the whole run. Page paths go to stdout as each batch is done, problems and totals at
// the end. Problems alone still give exit status 0; only a missing surface or no page at all gives
// 1.
int main(int argc, char** argv) {
    contactsheet::SheetOptions options;
    std::string resources = NUBO_RESOURCES_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--resources" && i + 1 < argc) {
            resources = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            // A trailing "--resources" with no folder after it also ends here.
            std::fprintf(stderr, "usage: %s [OUT_DIR] [--resources DIR]\n", argv[0]);
            return arg == "--help" || arg == "-h" ? 0 : 2;
        } else {
            options.outDir = arg;
        }
    }
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources);
    // "iphone-hd" must stay first: drawFolder lists folders of the first search path.
    files.setSearchPaths({"iphone-hd", "Sound"});

    contactsheet::ContactSheet sheet(options);
    if (!sheet.isReady()) return 1;
    size_t pages = 0;
    auto report = [&](const std::vector<std::string>& written) {
        for (const std::string& page : written) std::printf("%s\n", page.c_str());
        pages += written.size();
    };
    for (const char* atlas : {"loadingscene.plist", "nubo_connect.plist", "quangcao.plist"}) {
        report(sheet.drawAtlas(atlas));
    }
    report(sheet.drawFolder(""));
    report(sheet.drawFolder("map"));
    for (const std::string& problem : sheet.problems()) std::printf("problem: %s\n", problem.c_str());
    std::printf("%zu pages, %zu problems\n", pages, sheet.problems().size());
    return pages > 0 ? 0 : 1;
}
