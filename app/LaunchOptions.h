// The game binary's command line: what to run (window or headless, a level, endless, the board
// sandbox), where data lives, and the headless controls (frames, fixed dt, fixed now, scripts,
// screenshots, the bot).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nubo {

struct LaunchOptions {
    bool headless = false;
    std::string dataDir;          // empty: NUBO_DATA_DIR or the XDG default (GameLauncher::dataFolder)
    std::string lang;             // empty: from the locale
    std::string gateway;          // empty: NUBO_GATEWAY or the built-in default
    int level = 0;                // > 0: start straight in this normal level
    bool endless = false;         // start straight in an endless run
    int boardSandbox = 0;         // > 0: a bare board dealt from this level's layout
    int64_t frames = -1;          // headless: stop after this many frames (-1: run until the game ends)
    int64_t exitAfterFrames = -1; // window or headless: stop after this many frames (start-up timing)
    double dt = 1.0 / 60.0;       // headless frame time
    std::optional<int64_t> now;   // headless: fixed "now" in whole seconds
    std::string scriptFile;       // headless: scripted input
    std::string replayFile;       // a recorded run to play back
    bool verify = false;          // with replayFile: headless, no drawing; the score or the divergence
    bool daily = false;           // start straight in today's daily challenge
    std::string screenshotDir;    // where shots and the bot's pictures go
    bool autoplay = false;        // a bot plays
    bool verbose = false;         // the game's debug lines too
    bool help = false;
    bool version = false;

    static constexpr int kLastLevel = 160;  // the levels the game ships (CSV/MapInfo.csv)
    static constexpr double kShortestDt = 0.0001;  // a shorter fixed frame time would not step the clocks

    // Parses the arguments after the program's name in the GNU style (--opt=VALUE or --opt VALUE,
    // unambiguous prefixes of long options, -- ends the options); on a bad option returns nullopt and
    // sets error to one line for the player. Not thread-safe: getopt_long keeps its place in globals.
    static std::optional<LaunchOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    // "Try 'nubo-connect --help' for more information.", the line after a bad option's message.
    static std::string tryHelp();
    // "nubo-connect VERSION".
    static std::string versionText();
};

}  // namespace nubo
