// nubo-connect: the game binary. Parses the command line, picks a backend and starts the game.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/LaunchOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = nubo::LaunchOptions::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "nubo-connect: %s\n%s", error.c_str(), nubo::LaunchOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", nubo::LaunchOptions::usage().c_str());
        return 0;
    }
    std::fprintf(stderr, "nubo-connect: this build has no game scenes yet\n");
    return 0;
}
