// Parsing the game binary's command line (GNU style, through getopt_long), and its usage text.
#include "app/LaunchOptions.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace nubo {

namespace {

// Turns the argument list into a LaunchOptions value or a one-line error. A single table describes
// the options; parseArguments builds getopt_long's inputs from it, and each code that comes back
// leads to a table entry, whose function checks the value and stores it. Errors getopt_long finds
// are worded by complaint, errors in a value by the entry itself, and the first one ends the
// parse. Rules that involve several options wait until the whole line is read, so the order in
// which they were typed doesn't matter there.
bool parseInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and leaves it alone on success, so an old error must
    // be cleared first.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must sit on the terminator: "12x" stops at the x and "abc" at its first
    // letter, and both are refused. The output is written only on success, so callers may pass an
    // option's own field and keep its default on failure.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The lower bound is negated on purpose: strtod accepts "nan", for which every ordering
    // comparison is false, so a plain "v < kShortestDt" would let it through.
    if (errno != 0 || *end != '\0' || !(v >= LaunchOptions::kShortestDt) || v > 1.0) return false;
    out = v;
    return true;
}

// One option of the table below: its long name, its one-letter form (0: none), whether it takes a
// value, and what it does with it (false and a message when the value is wrong).
struct OptionSpec {
    const char* name;
    char letter;
    bool takesValue;
    std::function<bool(LaunchOptions&, const std::string&, std::string&)> apply;
};

using Apply = std::function<bool(LaunchOptions&, const std::string&, std::string&)>;

// Builds the action of an option without a value. It can only switch the field on, so repeating
// the option changes nothing.
Apply flag(bool LaunchOptions::*member) {
    return [member](LaunchOptions& o, const std::string&, std::string&) {
        o.*member = true;
        return true;
    };
}

Apply levelNumber(int LaunchOptions::*member, const char* option) {
    // The closure keeps the bare pointer to the option's name, so that text must outlive the
    // table; the callers pass literals.
    return [member, option](LaunchOptions& o, const std::string& v, std::string& error) {
        int64_t n = 0;
        if (!parseInt(v, 1, LaunchOptions::kLastLevel, n)) {
            error = std::string(option) + " takes a level number from 1 to " + std::to_string(LaunchOptions::kLastLevel);
            return false;
        }
        o.*member = static_cast<int>(n);
        return true;
    };
}

// A value that must not be empty.
Apply text(std::string LaunchOptions::*member, const char* message) {
    return [member, message](LaunchOptions& o, const std::string& v, std::string& error) {
        if (v.empty()) {
            error = message;
            return false;
        }
        o.*member = v;
        return true;
    };
}

// Built on first use and kept for the life of the process, so getopt_long can be handed pointers
// to the names. An entry's position matters: parseArguments derives the option's return code from
// it.
const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"headless", 0, false, flag(&LaunchOptions::headless)},
        {"endless", 0, false, flag(&LaunchOptions::endless)},
        {"autoplay", 0, false, flag(&LaunchOptions::autoplay)},
        {"help", 'h', false, flag(&LaunchOptions::help)},
        {"version", 'V', false, flag(&LaunchOptions::version)},
        {"verbose", 0, false, flag(&LaunchOptions::verbose)},
        {"data-dir", 0, true, text(&LaunchOptions::dataDir, "--data-dir takes a folder")},
        {"lang", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             // Only the length is checked here; a code the game has no texts for is accepted, as
             // GameLauncher falls back to English.
             if (v.size() < 2) {
                 error = "--lang takes a language code such as en or vi";
                 return false;
             }
             o.lang = v;
             return true;
         }},
        {"gateway", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                 error = "--gateway takes an http:// or https:// address";
                 return false;
             }
             o.gateway = v;
             return true;
         }},
        {"level", 0, true, levelNumber(&LaunchOptions::level, "--level")},
        {"board-sandbox", 0, true, levelNumber(&LaunchOptions::boardSandbox, "--board-sandbox")},
        {"frames", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             // Zero is a valid count here, unlike for --exit-after-frames, because the field's -1
             // stands for "not given".
             if (!parseInt(v, 0, INT64_MAX, o.frames)) {
                 error = "--frames takes a whole number of frames";
                 return false;
             }
             return true;
         }},
        {"exit-after-frames", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             if (!parseInt(v, 1, INT64_MAX, o.exitAfterFrames)) {
                 error = "--exit-after-frames takes a number of frames from 1";
                 return false;
             }
             return true;
         }},
        {"dt", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             if (!parseSeconds(v, o.dt)) {
                 error = "--dt takes a frame time in seconds, from 0.0001 to 1";
                 return false;
             }
             return true;
         }},
        {"now", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string& error) {
             // Parsed into a local because the field is an optional, which parseInt can't write
             // to; setting it even to 0 marks the clock as fixed.
             int64_t n = 0;
             if (!parseInt(v, 0, INT64_MAX, n)) {
                 error = "--now takes whole seconds since the epoch";
                 return false;
             }
             o.now = n;
             return true;
         }},
        {"script", 0, true, text(&LaunchOptions::scriptFile, "--script takes a file")},
        {"replay", 0, true, text(&LaunchOptions::replayFile, "--replay takes a replay file")},
        {"verify", 0, false, flag(&LaunchOptions::verify)},
        {"daily", 0, false, flag(&LaunchOptions::daily)},
        {"screenshots", 0, true,
         [](LaunchOptions& o, const std::string& v, std::string&) {
             o.screenshotDir = v;
             return true;
         }},
    };
    return table;
}

// The long options that start with what the player typed (getopt_long takes an unambiguous prefix).
int matchingOptions(const std::string& typed) {
    // Without an equals sign find returns npos and substr keeps the whole text; "--level=3"
    // becomes "--level".
    std::string name = typed.substr(0, typed.find('='));
    if (name.rfind("--", 0) != 0) return 0;
    name.erase(0, 2);
    int matches = 0;
    for (const OptionSpec& spec : optionTable()) {
        // Comparing only as many characters as were typed makes this a prefix test: "--ver" counts
        // version, verbose and verify, giving 3, while "--rep" counts only replay.
        if (std::strncmp(spec.name, name.c_str(), name.size()) == 0) ++matches;
    }
    return matches;
}

// getopt_long's own complaints are off (they would go straight to stderr); these say the same.
std::string complaint(int result, int optopt, const std::string& typed) {
    const std::string bare = typed.substr(0, typed.find('='));
    const bool isLong = typed.rfind("--", 0) == 0;
    // getopt_long returns a colon for a missing value because the short option string asks for it;
    // other failures come back as a question mark.
    if (result == ':') {
        if (isLong) return "option '" + bare + "' requires an argument";
        return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
    }
    if (isLong) {
        // An option that takes a value would have accepted the equals sign, so a single match here
        // must be a switch, as in "--headless=1". With "--ver=1" three options match, and the
        // ambiguity is reported instead.
        if (typed.find('=') != std::string::npos && matchingOptions(typed) == 1) {
            return "option '" + bare + "' doesn't allow an argument";
        }
        if (matchingOptions(typed) > 1) return "option '" + bare + "' is ambiguous";
        return "unrecognized option '" + typed + "'";
    }
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
}

// getopt_long keeps its place in globals; GNU's resets itself when optind is 0.
struct GetoptReset {
    // Being an object, the reset also happens on the early returns, so a later parse starts from
    // the first argument again.
    GetoptReset() { optind = 0; opterr = 0; }
    ~GetoptReset() { optind = 0; }
};

bool parseArguments(const std::vector<std::string>& args, LaunchOptions& o, std::string& error) {
    const auto& table = optionTable();
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a leading colon tells a missing value from an unknown option
    for (size_t i = 0; i < table.size(); ++i) {
        const OptionSpec& spec = table[i];
        // Codes from 256 up can't collide with a letter's character code. The entry at index 6,
        // data-dir, returns 262, and subtracting 256 finds it again.
        longOptions.push_back({spec.name, spec.takesValue ? required_argument : no_argument, nullptr,
                               static_cast<int>(256 + i)});
        if (spec.letter) {
            shortOptions += spec.letter;
            if (spec.takesValue) shortOptions += ':';
        }
    }
    // getopt_long takes no count and stops at this zeroed entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    // The plus sign has to come before the colon for both to be understood; with the current table
    // the string ends up as "+:hV".
    shortOptions.insert(0, "+");  // stop at the first argument that is not an option, as POSIX does

    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    // getopt_long skips the first element as the program's name, so one is put in front of the
    // caller's arguments.
    storage.push_back("nubo-connect");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once storage is full: growing the vector afterwards could move
    // the strings and leave argv dangling.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    GetoptReset reset;
    for (;;) {
        // Remembers which argument is about to be read, since optind may have moved past it by the
        // time an error is worded. After the reset optind is 0, but reading starts at 1. Stopping
        // at the first non-option also means argv isn't reordered, so the index fits storage.
        const int before = optind == 0 ? 1 : optind;
        const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1) break;
        const std::string typed = before < argc ? storage[before] : "";
        const OptionSpec* spec = nullptr;
        if (c >= 256 && c < 256 + static_cast<int>(table.size())) {
            spec = &table[c - 256];
        } else {
            // A letter is returned as itself. The question mark and colon of a failure match no
            // entry, so spec stays null and the complaint follows.
            for (const OptionSpec& s : table) {
                if (s.letter && s.letter == c) spec = &s;
            }
        }
        if (!spec) {
            error = complaint(c, optopt, typed);
            return false;
        }
        // optarg is null for a switch, and a std::string can't be built from null. Options apply
        // in the order typed, so the last of several --level values wins.
        if (!spec->apply(o, optarg ? optarg : "", error)) return false;
    }
    // Whatever is left is refused, including words after "--", as the game takes no plain
    // arguments.
    if (optind < argc) {
        error = "unexpected argument '" + storage[optind] + "'";
        return false;
    }
    return true;
}

}  // namespace

std::string LaunchOptions::usage() {
    return "Usage: nubo-connect [OPTION]...\n"
           "Play Nubo Connect; with --headless, no window and no sound device.\n"
           "\n"
           "  --headless              no window and no sound device\n"
           "  --data-dir=DIR          the writable directory (also NUBO_DATA_DIR)\n"
           "  --lang=CODE             the language code (default: from the locale)\n"
           "  --gateway=URL           the web gateway's base address (also NUBO_GATEWAY)\n"
           "  --level=N | --endless   start straight in normal level N or an endless run\n"
           "  --board-sandbox=N       a bare board dealt from level N's layout, playable by mouse\n"
           "  --frames=N              stop after N frames (headless)\n"
           "  --exit-after-frames=N   stop after N frames drawn, in the window too (start-up timing)\n"
           "  --dt=SECONDS            fixed frame time (headless; default 1/60)\n"
           "  --now=SECONDS           fix the clock's \"now\" in whole seconds (headless)\n"
           "  --script=FILE           scripted input: \"FRAME tap X Y\", \"FRAME key NAME\", \"FRAME text STRING\"\n"
           "                          (typed into the focused text field), \"FRAME pad NAME\", \"FRAME shot NAME\"\n"
           "                          (keys: back, left, right, up, down, enter, space, tab, p, m, f11;\n"
           "                          pad buttons: up, down, left, right, a, b, start, y)\n"
           "  --replay=FILE           play a recorded run back (the data folder's replays/ holds the\n"
           "                          best run of each level and the last few runs)\n"
           "  --verify                with --replay: no window; print the run's score, or name the first\n"
           "                          frame where the run went otherwise and exit 1\n"
           "  --daily                 today's daily challenge (one deal a day, the same for everyone)\n"
           "  --screenshots=DIR       where shots and --autoplay write PNG files\n"
           "  --autoplay              a bot plays\n"
           "  --verbose               the game's debug log lines too (also NUBO_LOG=debug)\n"
           "  -V, --version           the version\n"
           "  -h, --help              this text\n"
           "A value may follow its option as --opt=VALUE or as the next argument; -- ends the options.\n"
           "\n"
           "Keys: the arrow keys move the cursor over the board, to the next tile in the row or the next\n"
           "row with tiles (it jumps over empty cells and stops at the edge), or the focus between a\n"
           "screen's buttons, as Tab does; Enter or Space picks the tile\n"
           "or presses the button; Escape goes back; P pauses; M turns the sound off and on; F11 or\n"
           "Alt+Enter switches fullscreen.\n"
           "Gamepad: the d-pad or the left stick moves as the arrow keys do; A picks or presses, B goes\n"
           "back, Start pauses, Y opens the shop where the home screen shows it.\n"
           "Options: the gear on the home screen and in the pause popup sets the music and the effects\n"
           "volume, reduced motion and fullscreen, kept for the next start.\n";
}

std::string LaunchOptions::tryHelp() { return "Try 'nubo-connect --help' for more information."; }

std::string LaunchOptions::versionText() {
#ifdef NUBO_VERSION
    return std::string("nubo-connect ") + NUBO_VERSION;
#else
    return "nubo-connect (unversioned build)";
#endif
}

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& args, std::string& error) {
    LaunchOptions o;
    if (!parseArguments(args, o, error)) return std::nullopt;
    // Each term adds 1 when its way of starting was chosen, so "--level=3 --daily" gives 2 and is
    // refused, while 0 means the normal start.
    int starts = (o.level > 0) + (o.endless ? 1 : 0) + (o.boardSandbox > 0) + !o.replayFile.empty() + (o.daily ? 1 : 0);
    if (starts > 1) {
        error = "--level, --endless, --board-sandbox, --replay and --daily exclude each other";
        return std::nullopt;
    }
    if (o.verify && o.replayFile.empty()) {
        error = "--verify needs --replay";
        return std::nullopt;
    }
    if (o.verify && o.autoplay) {
        error = "--verify and --autoplay exclude each other";
        return std::nullopt;
    }
    // Must come before the next check, so that --verify can be combined with --frames, --now or
    // --script without typing --headless.
    if (o.verify) o.headless = true;  // a check has nothing to show
    // Tests whether the options were given, not their values: --frames=0 and --now=0 need
    // --headless as well.
    if (!o.headless && (o.frames >= 0 || o.now || !o.scriptFile.empty())) {
        error = "--frames, --now and --script need --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace nubo
