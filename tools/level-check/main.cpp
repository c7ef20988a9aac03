// level-check: every chosen level, for every deal and pace, played by a bot on the game's own play
// scene; one CSV row per game.
//
//   level-check [--levels A-B] [--now N,N,...] [--paces P,P,...] [--dt SECONDS] [--csv FILE]
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessPlayEnvironment.h"
#include "app/LaunchOptions.h"
#include "app/ResourceFolder.h"
#include "engine/Log.h"
#include "tools/level-check/LevelRun.h"

namespace {

// Plays one LevelRun for every combination of level, deal and pace, writing a CSV row per game and
// a win count per level to stdout. parseOptions overwrites the defaults held here, and main stops
// with status 2 before any setup if it fails. The headless environment is made before the first
// game and lives until main returns, since the games share the engine's director and time source.
struct Options {
    int firstLevel = 1;
    int lastLevel = nubo::LaunchOptions::kLastLevel;
    std::vector<long long> nows = {1'700'000'000, 1'700'000'101, 1'700'000'202};
    std::vector<double> paces = {2.0, 3.0, 4.0, 4.25, 4.5, 4.75, 5.0, 5.25, 5.5, 5.75, 6.0, 6.5, 7.0, 8.0};
    float dt = 1.0f / 60.0f;
    std::string csv = "level-check.csv";
};

template <typename T>
bool parseList(const std::string& text, std::vector<T>& out) {
    // A given list replaces the defaults instead of adding to them.
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::stringstream number(item);
        T value;
        // An empty item fails here, so "2,,3" is refused, while "2,3.5" read as doubles gives 2.0
        // and 3.5.
        if (!(number >> value)) return false;
        out.push_back(value);
    }
    return !out.empty();
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a flag in last place fails before its name is looked at;
        // this is also how a lone "--help" reaches the usage text.
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--levels") {
            if (std::sscanf(value.c_str(), "%d-%d", &options.firstLevel, &options.lastLevel) < 1) return false;
            // "7" converts one number and becomes 7 to 7; "3-9" sets both ends; "5-" keeps the
            // default last level.
            if (value.find('-') == std::string::npos) options.lastLevel = options.firstLevel;
        } else if (arg == "--now") {
            if (!parseList(value, options.nows)) return false;
        } else if (arg == "--paces") {
            if (!parseList(value, options.paces)) return false;
        } else if (arg == "--dt") {
            options.dt = std::strtof(value.c_str(), nullptr);
            // Negating the range also refuses NaN, which fails both comparisons; text without a
            // number reads as 0 and is refused too.
            if (!(options.dt > 0.0f && options.dt <= 0.1f)) return false;
        } else if (arg == "--csv") {
            options.csv = value;
        } else {
            return false;
        }
    }
    return options.firstLevel >= 1 && options.lastLevel >= options.firstLevel;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: level-check [--levels A-B] [--now N,N,...] [--paces P,P,...] [--dt SECONDS] "
                     "[--csv FILE]\n");
        return 2;
    }
    nubo::HeadlessPlayEnvironment environment(nubo::ResourceFolder::find(), "nubo-level-check");
    engine::setLogSink([](const std::string&) {});  // the game's log lines would drown the table

    std::FILE* out = std::fopen(options.csv.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "level-check: cannot write %s\n", options.csv.c_str());
        return 1;
    }
    std::fprintf(out, "level,now,pace,won,time_used,time_limit,stars,reshuffles,tiles,recalled\n");
    for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
        int wins = 0;
        for (long long now : options.nows) {
            for (double pace : options.paces) {
                // A new LevelRun per game starts the bot's last-pair time and recall count at
                // zero.
                const nubo::LevelResult r = nubo::LevelRun(level, now, pace, options.dt).play();
                wins += r.won;
                std::fprintf(out, "%d,%lld,%.2f,%d,%.2f,%d,%d,%d,%d,%d\n", r.level, static_cast<long long>(r.now),
                             r.pace, r.won ? 1 : 0, r.timeUsed, r.timeLimit, r.stars, r.reshuffles, r.tiles,
                             r.recalled);
            }
        }
        // Flushing per level keeps the rows of finished levels if a long run is stopped.
        std::fflush(out);
        // With the defaults a level is 3 deals times 14 paces, 42 games.
        std::printf("level %3d: %d of %zu games won\n", level, wins, options.nows.size() * options.paces.size());
        std::fflush(stdout);
    }
    std::fclose(out);
    return 0;
}
