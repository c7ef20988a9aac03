// nubo-connect: the game binary. Parses the command line, picks a backend and starts the game.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AllocatorTuning.h"
#include "app/BoardSandboxScene.h"
#include "app/GameLauncher.h"
#include "app/LaunchOptions.h"
#include "app/ResourceFolder.h"
#include "engine/Log.h"

// --board-sandbox N: a bare board of level N on its own (app/BoardSandboxScene.h).
static int runBoardSandbox(const nubo::LaunchOptions& o) {
    nubo::BoardSandboxScene::Options sandbox;
    sandbox.level = o.boardSandbox;
    sandbox.headless = o.headless;
    sandbox.frames = o.frames;
    sandbox.dt = o.dt;
    sandbox.now = o.now;
    sandbox.screenshotDir = o.screenshotDir;
    sandbox.autoplay = o.autoplay;
    // The folders are decided here, once, as for the game.
    sandbox.resourceDir = nubo::ResourceFolder::find();
    sandbox.dataDir = nubo::GameLauncher::dataFolder(o);
    return nubo::BoardSandboxScene::run(sandbox);
}

// Warnings and errors only, unless --verbose or NUBO_LOG asks for more (or less).
static bool setLogLevel(const nubo::LaunchOptions& o) {
    engine::LogLevel level = engine::LogLevel::Warning;
    const char* env = std::getenv("NUBO_LOG");
    if (env && *env && !engine::parseLogLevel(env, level)) {
        std::fprintf(stderr, "nubo-connect: NUBO_LOG=%s is not a log level (error, warning, debug or trace)\n", env);
        return false;
    }
    if (o.verbose && level > engine::LogLevel::Debug) level = engine::LogLevel::Debug;
    engine::setLogLevel(level);
    return true;
}

int main(int argc, char** argv) {
    nubo::tuneAllocator();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = nubo::LaunchOptions::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "nubo-connect: %s\n%s\n", error.c_str(), nubo::LaunchOptions::tryHelp().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", nubo::LaunchOptions::usage().c_str());
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", nubo::LaunchOptions::versionText().c_str());
        return 0;
    }
    if (!setLogLevel(*options)) return 2;
    if (options->boardSandbox > 0) return runBoardSandbox(*options);
    // On the heap: in a browser the frames run after main's stack is gone (engine/FrameLoop.h).
    auto launcher = std::make_unique<nubo::GameLauncher>(*options);
    return launcher->run();
}
