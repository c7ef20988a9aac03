// Parsing the game binary's command line, and its usage text.
#include "app/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace nubo {

namespace {

bool parseInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= LaunchOptions::kShortestDt) || v > 1.0) return false;
    out = v;
    return true;
}

}  // namespace

std::string LaunchOptions::usage() {
    return "usage: nubo-connect [options]\n"
           "  --headless              no window and no sound device\n"
           "  --data-dir DIR          the writable directory (also NUBO_DATA_DIR)\n"
           "  --lang CODE             the language code (default: from the locale)\n"
           "  --gateway URL           the web gateway's base address (also NUBO_GATEWAY)\n"
           "  --level N | --endless   start straight in normal level N or an endless run\n"
           "  --board-sandbox N       a bare board dealt from level N's layout, playable by mouse\n"
           "  --frames N              stop after N frames (headless)\n"
           "  --dt SECONDS            fixed frame time (headless; default 1/60)\n"
           "  --now SECONDS           fix the clock's \"now\" in whole seconds (headless)\n"
           "  --script FILE           scripted input: \"FRAME tap X Y\", \"FRAME key NAME\", \"FRAME shot NAME\"\n"
           "                          (keys: back, left, right, up, down, enter, space, tab, p, m, f11)\n"
           "  --screenshots DIR       where shots and --autoplay write PNG files\n"
           "  --autoplay              a bot plays\n"
           "  --verbose               the game's debug log lines too (also NUBO_LOG=debug)\n"
           "  --version               the version\n"
           "  --help                  this text\n"
           "\n"
           "Keys: the arrow keys move the cursor over the board, to the next tile in the row or the next\n"
           "row with tiles (it jumps over empty cells and stops at the edge), or the focus between a\n"
           "screen's buttons, as Tab does; Enter or Space picks the tile\n"
           "or presses the button; Escape goes back; P pauses; M turns the sound off and on; F11 or\n"
           "Alt+Enter switches fullscreen.\n";
}

std::string LaunchOptions::versionText() {
#ifdef NUBO_VERSION
    return std::string("nubo-connect ") + NUBO_VERSION;
#else
    return "nubo-connect (unversioned build)";
#endif
}

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions o;
    int64_t n = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--endless") {
            o.endless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            if (o.dataDir.empty()) {
                error = "--data-dir takes a folder";
                return std::nullopt;
            }
        } else if (a == "--lang") {
            if (!value(o.lang)) return std::nullopt;
            if (o.lang.size() < 2) {
                error = "--lang takes a language code such as en or vi";
                return std::nullopt;
            }
        } else if (a == "--gateway") {
            if (!value(o.gateway)) return std::nullopt;
            if (o.gateway.rfind("http://", 0) != 0 && o.gateway.rfind("https://", 0) != 0) {
                error = "--gateway takes an http:// or https:// address";
                return std::nullopt;
            }
        } else if (a == "--level" || a == "--board-sandbox") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, 1, kLastLevel, n)) {
                error = a + " takes a level number from 1 to " + std::to_string(kLastLevel);
                return std::nullopt;
            }
            (a == "--level" ? o.level : o.boardSandbox) = static_cast<int>(n);
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, 0, INT64_MAX, o.frames)) {
                error = "--frames takes a whole number of frames";
                return std::nullopt;
            }
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, o.dt)) {
                error = "--dt takes a frame time in seconds, from 0.0001 to 1";
                return std::nullopt;
            }
        } else if (a == "--now") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, 0, INT64_MAX, n)) {
                error = "--now takes whole seconds since the epoch";
                return std::nullopt;
            }
            o.now = n;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
            if (o.scriptFile.empty()) {
                error = "--script takes a file";
                return std::nullopt;
            }
        } else if (a == "--screenshots") {
            if (!value(o.screenshotDir)) return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    int starts = (o.level > 0) + (o.endless ? 1 : 0) + (o.boardSandbox > 0);
    if (starts > 1) {
        error = "--level, --endless and --board-sandbox exclude each other";
        return std::nullopt;
    }
    if (!o.headless && (o.frames >= 0 || o.now || !o.scriptFile.empty())) {
        error = "--frames, --now and --script need --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace nubo
