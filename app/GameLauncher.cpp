// From the parsed options to a running game: resource and data folders, the input script or the bot, screenshots.
#include "app/GameLauncher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Language.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/StartGate.h"
#include "engine/TimeSource.h"
#include "host/DesktopHost.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/MessageCard.h"
#include "app/AutoPlayer.h"
#include "app/DataFolderLock.h"
#include "app/GameApp.h"
#include "app/GameNames.h"
#include "app/ResourceFolder.h"
#include "app/SettingsFolders.h"
#include "play/DailyChallenge.h"
#include "play/PlayNormal.h"
#include "play/ReplayStore.h"
#include "play/RunPlayback.h"
#include "shell/ui/GlobalManager.h"

namespace nubo {

namespace fs = std::filesystem;

namespace {

// The bot's run has an end; a run that reaches this many frames stops as a failure.
constexpr uint64_t kAutoplayFrameLimit = 60 * 60 * 10;

}  // namespace

GameLauncher::GameLauncher(LaunchOptions options) : options_(std::move(options)) {}

GameLauncher::~GameLauncher() {
    engine::StartGate::getInstance().release();  // a launch that never showed a frame
    if (demoDir_.empty()) return;
    std::error_code ec;
    fs::remove_all(demoDir_, ec);
}


// The languages the game has texts and pictures for: Vietnamese for a code holding "vi" (as the
// scenes test it), English otherwise; an "en" code or a plain "C"/"POSIX" locale needs no word.
bool GameLauncher::knownLanguage(const std::string& code) {
    return code.find("vi") != std::string::npos || code.rfind("en", 0) == 0;
}

std::string GameLauncher::namedDataFolder(const LaunchOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* env = std::getenv("NUBO_DATA_DIR"); env && *env) return env;
    return {};
}

std::string GameLauncher::dataFolder(const LaunchOptions& options) {
    std::string named = namedDataFolder(options);
    return named.empty() ? engine::FileUtils::userDataFolder(GameNames::kFolder) : named;
}

int GameLauncher::prepare() {
    // The sound and HTTP modules load once the first frame is shown (the application opens the gate),
    // so that their libraries do not slow the start.
    engine::StartGate::getInstance().hold();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(ResourceFolder::find());
    if (!ResourceFolder::holdsResources(files.getResourceRoot())) {
        std::fprintf(stderr, "nubo-connect: no game resources found (set NUBO_RESOURCES_DIR)\n");
        return 1;
    }
    std::string data = dataFolder(options_);
    if ((options_.autoplay || replay_) && namedDataFolder(options_).empty()) {
        // The demo (or a recorded run) plays as a new player and leaves the player's own saves alone.
        std::string pattern = (fs::temp_directory_path() / "nubo-autoplay-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            data = pattern;
            demoDir_ = pattern;
        }
    }
    if (!engine::FileUtils::createDirectories(data)) {
        std::fprintf(stderr, "nubo-connect: cannot make the data folder %s\n", data.c_str());
        return 1;
    }
    folderLock_ = std::make_unique<DataFolderLock>(data);
    if (!folderLock_->acquired()) {
        std::fprintf(stderr, "nubo-connect: another game is already playing from the data folder %s; close it first\n",
                     data.c_str());
        return 2;
    }
    files.setWritablePath(fs::absolute(data).string());
    SettingsFolders::choose(!namedDataFolder(options_).empty() || !demoDir_.empty());
    if (options_.headless) {
        // Without a screen no browser may start: the desktop host logs the links instead.
        if (auto desktop = std::dynamic_pointer_cast<DesktopHost>(HostBridge::current()))
            desktop->setLauncher(DesktopHost::linkLogger());
    }
    engine::HttpClient::getInstance().setUserAgent(GameNames::kUserAgent);
    if (!options_.lang.empty()) {
        std::string lang = options_.lang;
        if (!knownLanguage(lang)) {
            engine::log("--lang %s: the game has no such language; playing in English", lang.c_str());
            lang = "en";
        }
        engine::Language::setOverride(lang);
    }
    if (!options_.gateway.empty() && !GameSettings::setGatewayBase(options_.gateway)) {
        std::fprintf(stderr, "nubo-connect: --gateway %s is not a gateway address\n", options_.gateway.c_str());
        return 2;
    }
    // A player who set up no gateway is not told that the built-in local one does not answer; one
    // they named still warns, once.
    const char* namedGateway = std::getenv("NUBO_GATEWAY");
    const bool gatewayNamed = !options_.gateway.empty() || (namedGateway && *namedGateway);
    engine::HttpClient::getInstance().setQuietServer(gatewayNamed ? "" : GameSettings::DEFAULT_GATEWAY_BASE);
    if (options_.now) engine::TimeSource::setFixed(*options_.now);
    if (!options_.scriptFile.empty()) {
        std::string error;
        script_ = ScriptPlayer::load(options_.scriptFile, error);
        if (!script_) {
            std::fprintf(stderr, "nubo-connect: %s\n", error.c_str());
            return 2;
        }
        script_->setShotHandler([this](const std::string& name) { saveShot(name); });
        // Plugged in before the game reads its controllers, so the first pad line counts.
        if (script_->hasPadEvents() && !script_->plugInGamepad()) {
            std::fprintf(stderr, "nubo-connect: the script's pad lines need SDL's game controllers\n");
            return 1;
        }
    }
    return 0;
}

int GameLauncher::run() {
    if (options_.frames == 0) return 0;
    if (!options_.replayFile.empty()) {
        std::string error;
        replay_ = ReplayStore::readFile(options_.replayFile, error);
        if (!replay_) {
            std::fprintf(stderr, "nubo-connect: %s: %s\n", options_.replayFile.c_str(), error.c_str());
            return 2;
        }
        if (replay_->mode == Replay::kDailyMode && !DailyChallenge::isDealOfItsDay(*replay_)) {
            // Its level or seed is not the one its day deals: a run of something else.
            std::fprintf(stderr, "nubo-connect: the replay went otherwise at frame 0: not the daily deal of day %lld\n",
                         static_cast<long long>(replay_->day));
            return 1;
        }
    }
    if (int status = prepare(); status != 0) return status;

    GameApp::FirstScene first;
    if (replay_) {
        first = [this] { return replayScene(); };
    } else if (options_.level > 0) {
        const int level = options_.level;
        first = [level] { return GlobalManager::getInstance()->createScene(GlobalManager::SceneKind::Play, level); };
    } else if (options_.daily) {
        first = [] { return GlobalManager::getInstance()->createScene(GlobalManager::SceneKind::Daily, 0); };
    } else if (options_.endless) {
        first = [] { return GlobalManager::getInstance()->createScene(GlobalManager::SceneKind::Endless, 1); };
    }
    app_ = std::make_unique<GameApp>(first);
    if (replay_) {
        app_->setDesignSize({replay_->designWidth, replay_->designHeight});
        app_->setSendsWaitingReplays(false);  // a playback asks the gateway nothing
    }

    engine::AppConfig config;
    config.backend = options_.headless ? engine::BackendKind::Headless : engine::BackendKind::Sdl;
    config.fixedDt = static_cast<float>(options_.dt);
    config.title = GameNames::kWindowTitle;
    config.windowClass = GameNames::kAppId;
    config.iconFile = engine::FileUtils::getInstance().fullPathForFilename(GameNames::kWindowIcon);
    config.gamepads = script_ && script_->hasPadEvents();
    if (replay_) {
        config.frameSize = {replay_->designWidth, replay_->designHeight};
        config.draw = !options_.verify;
    }
    if (options_.frames >= 0) {
        config.maxFrames = static_cast<uint64_t>(options_.frames);
    } else if (options_.verify) {
        config.maxFrames = replay_->frames.size() + 60;  // a run that will not end is not this one
    } else if (options_.autoplay) {
        config.maxFrames = kAutoplayFrameLimit;
    } else if (script_) {
        config.maxFrames = script_->lastFrame() + 1;
    }
    if (options_.exitAfterFrames > 0 &&
        (config.maxFrames == 0 || static_cast<uint64_t>(options_.exitAfterFrames) < config.maxFrames)) {
        config.maxFrames = static_cast<uint64_t>(options_.exitAfterFrames);
    }
    if (options_.exitAfterFrames > 0) config.afterPresent = [](uint64_t frame) { tellPresented(frame); };
    if (options_.autoplay) {
        bot_ = std::make_unique<AutoPlayer>();
        bot_->setShotHandler([this](const std::string& name) { saveShot(name); });
    }
    config.afterFrame = [this](uint64_t frame) { afterFrame(frame); };

    // The outcome is told once the loop is over (in a browser, from inside its last frame).
    config.onEnd = [this](int status) { return report(status); };
    // The game's messages are cards in its own art, drawn in its frames: a platform dialog would stop
    // the frame loop over whatever the last frame showed.
    engine::MessageBox::setPresenter(&MessageCard::present);
    const int status = app_->run(config);
    engine::MessageBox::setPresenter(nullptr);
    return status;
}

void GameLauncher::tellPresented(uint64_t frame) {
    // The wall clock, which the timing script reads before it starts the game.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("frame %llu presented at %lld ns\n", static_cast<unsigned long long>(frame),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

int GameLauncher::report(int status) {
    if (status == 0 && options_.verify) {
        if (replayStatus_ < 0) std::fprintf(stderr, "nubo-connect: the replay's run did not end\n");
        status = replayStatus_ == 0 ? 0 : 1;
    }
    if (status == 0 && bot_) {
        const bool endlessPlayed = bot_->playedEndless() && (bot_->reachedGoal() || bot_->getStage() == "level");
        if (endlessPlayed) {
            std::printf("autoplay: endless run %s with score %d; screenshots in %s\n",
                        bot_->reachedGoal() ? "ended" : "played to the frame limit", bot_->getScore(),
                        options_.screenshotDir.empty() ? "(none: no --screenshots folder)" : options_.screenshotDir.c_str());
        } else if (bot_->reachedGoal()) {
            std::printf("autoplay: level %d won with score %d; screenshots in %s\n", bot_->getLevel(), bot_->getScore(),
                        options_.screenshotDir.empty() ? "(none: no --screenshots folder)" : options_.screenshotDir.c_str());
        } else {
            std::fprintf(stderr, "autoplay: stopped at \"%s\" without winning\n", bot_->getStage().c_str());
            status = 1;
        }
    }
    return status;
}

engine::RefPtr<engine::Scene> GameLauncher::replayScene() {
    engine::RefPtr<PlayNormal> scene = PlayNormal::replayScene(*replay_);
    RunPlayback* playback = scene->getPlayback();
    const bool verify = options_.verify;
    playback->setDoneCallback([this, verify](const RunPlayback::Result& result) {
        replayStatus_ = result.verified ? 0 : 1;
        if (result.verified) {
            std::printf("score %d\n", result.score);
        } else {
            std::fprintf(stderr, "nubo-connect: the replay went otherwise at %s\n", result.divergence.c_str());
        }
        std::fflush(stdout);
        if (verify) engine::Director::getInstance().end();
    });
    playback->setBackCallback([] { engine::Director::getInstance().end(); });
    return scene;
}

void GameLauncher::afterFrame(uint64_t frame) {
    if (script_) script_->onFrame(frame);
    if (bot_) bot_->onFrame(frame);
}

void GameLauncher::saveShot(const std::string& name) {
    if (options_.screenshotDir.empty()) return;
    std::error_code ec;
    fs::create_directories(options_.screenshotDir, ec);
    const std::string path = (fs::path(options_.screenshotDir) / (name + ".png")).string();
    if (!app_ || !app_->saveScreenshot(path)) {
        std::fprintf(stderr, "nubo-connect: could not save the screenshot %s\n", path.c_str());
        return;
    }
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
}

}  // namespace nubo
