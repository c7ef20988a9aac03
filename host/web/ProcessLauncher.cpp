// A page starts no programs. The one the game launches, the desktop's browser opener ("xdg-open URL"),
// becomes a new tab through window.open, and only while the player's tap or key is still the page's
// transient user activation: a link never opens on its own.
#include "host/ProcessLauncher.h"

#include <emscripten.h>

#include "engine/Log.h"

namespace nubo {

namespace {

// 1: handed to the browser (with noopener it tells nothing of a pop-up blocker); 0: no user gesture.
EM_JS(int, nubo_open_in_new_tab, (const char* url), {
    if (!navigator.userActivation || !navigator.userActivation.isActive) return 0;
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});

}  // namespace

ProcessLauncher::~ProcessLauncher() = default;

bool ProcessLauncher::launch(const std::vector<std::string>& argv) {
    if (argv.size() != 2 || argv[0] != "xdg-open") {
        engine::log("launch %s: a page cannot start programs", argv.empty() ? "(nothing)" : argv[0].c_str());
        return false;
    }
    int opened = nubo_open_in_new_tab(argv[1].c_str());
    if (opened == 0) engine::log("launch: a link opens only from the player's own tap or key");
    return opened == 1;
}

size_t ProcessLauncher::reapFinished() { return 0; }

}  // namespace nubo
