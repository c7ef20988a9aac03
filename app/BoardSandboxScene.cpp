// The board sandbox scene and its little application.
#include "app/BoardSandboxScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "board/Card.h"
#include "board/PlayStatus.h"
#include "store/PlayMode.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TimeSource.h"
#include "play/LevelParameters.h"

namespace nubo {

namespace {

// The side of a cell in the holder's own units. build() scales the holder afterwards, so a cell's
// size on screen differs from this.
constexpr float kCellSide = 50;
constexpr float kBotPause = 0.4f;  // seconds between the bot's pairs
constexpr float kDesignHeight = 640;

// Sets up the display and resource paths that the sandbox needs, then starts its one scene. It
// lives on the stack of run() and must outlast the frame loop, because the screenshot hook refers
// to it.
class SandboxApp : public engine::Application {
public:
    explicit SandboxApp(const BoardSandboxScene::Options& options) : options_(options) {}

    bool applicationDidFinishLaunching() override {
        auto& director = engine::Director::getInstance();
        const engine::Size frame = director.getOpenGLView()->getFrameSize();
        // The width follows the frame's aspect at a height of 640: a 1280 x 720 frame gives 1280 *
        // 640 / 720, about 1138. A frame without height takes 1136, which avoids dividing by zero.
        const float width = frame.height > 0 ? frame.width * kDesignHeight / frame.height : 1136;
        director.getOpenGLView()->setDesignResolutionSize(width, kDesignHeight, engine::ResolutionPolicy::ShowAll);
        director.setAnimationInterval(1.0 / 60.0);
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(options_.resourceDir);
        if (!options_.dataDir.empty()) files.setWritablePath(options_.dataDir);
        files.setSearchPaths({"iphone-hd", "Sound"});
        // The lookup relies on the resource root and search paths set just above. A count of zero
        // frames is taken as missing resources and ends the start before a scene is built.
        if (engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("nubo_connect.plist") == 0) {
            engine::log("board sandbox: no tile atlas under %s (set NUBO_RESOURCES_DIR)", files.getResourceRoot().c_str());
            return false;
        }
        if (!options_.headless) engine::AudioEngine::getInstance().useMixerBackend();
        director.runWithScene(BoardSandboxScene::create(options_.level, options_.autoplay));
        return true;
    }

private:
    BoardSandboxScene::Options options_;
};

std::string shotPath(const std::string& dir, uint64_t frame) {
    char name[64];
    // Six padded digits keep the pictures in frame order when sorted by name: frame 120 becomes
    // board-sandbox-000120.png.
    std::snprintf(name, sizeof name, "board-sandbox-%06llu.png", static_cast<unsigned long long>(frame));
    return (std::filesystem::path(dir) / name).string();
}

}  // namespace

BoardSandboxScene::LevelShape BoardSandboxScene::shapeForLevel(int level) {
    const LevelParameters p = LevelParameters::forLevel(kNormalMode, level);
    return {p.columns(), p.rows(), p.kindCount(), p.levelType()};
}

// Building is kept out of the constructor, so the scene is complete and held by a RefPtr before
// build() adds children and hands it to the board as its owner.
engine::RefPtr<BoardSandboxScene> BoardSandboxScene::create(int level, bool autoplay) {
    engine::RefPtr<BoardSandboxScene> scene(new BoardSandboxScene(level, autoplay));
    scene->build();
    return scene;
}

BoardSandboxScene::BoardSandboxScene(int level, bool autoplay) : level_(level), autoplay_(autoplay) {}

void BoardSandboxScene::build() {
    const LevelShape shape = shapeForLevel(level_);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);
    // The holder has the board's size and is scaled to fit the screen, as the play scene does it.
    auto holder = engine::Node::create();
    holder->setContentSize({shape.columns * kCellSide, shape.rows * kCellSide});
    holder->setAnchorPoint({0.5f, 0.5f});
    holder->setPosition(visible.width / 2, visible.height / 2);
    addChild(holder, 1);
    board_ = MapNubo::create();
    // The kind count, shift type and owner are set before initMap(), which lays out the board from
    // them.
    board_->setKindCount(shape.kinds);
    board_->setLevelType(shape.levelType);
    board_->setGame(this);
    holder->addChild(board_);
    board_->initMap(shape.columns, shape.rows, {kCellSide, kCellSide}, level_, 0);
    // The tighter of the two directions decides, so the whole board fits. As the holder is
    // centred, at least 20 units stay free at each side and 60 above and below. A board of 800 x
    // 450 on a 1136 x 640 screen gives 1.37 across and 1.16 down, so 1.16 is used; small boards
    // stop growing at 3.
    const float scale = std::min({(visible.width - 40) / holder->getContentSize().width,
                                  (visible.height - 120) / holder->getContentSize().height, 3.0f});
    holder->setScale(scale);
    engine::logDebug("board sandbox: level %d, %d x %d, %d kinds, type %d, %d tiles", level_, shape.columns, shape.rows,
                shape.kinds, shape.levelType, board_->countCardOnMap());
}

// The board is turned face up and set to playing only when the scene is entered. Updates start
// last, so neither the cleared check nor the bot runs before that.
void BoardSandboxScene::onEnter() {
    engine::Scene::onEnter();
    board_->flipCard();
    board_->setPlayStatus(kPlaying);
    scheduleUpdate();
}

// The board reports each removed pair here. The score grows with the combo: a pair removed at
// combo 3 adds 30.
void BoardSandboxScene::onKillNubo(int combo) {
    score_ += 10 * combo;
    ++pairs_;
    engine::logDebug("board sandbox: pair %d removed, combo %d, score %d, %d tiles left", pairs_, combo, score_,
                board_->countCardOnMap());
}

void BoardSandboxScene::enableUseItemInGame(bool enable) {
    engine::logDebug("board sandbox: items %s", enable ? "on" : "off");
}

void BoardSandboxScene::update(float dt) {
    // The count stays at zero on later frames, so the flag is what keeps endGame() to a single
    // call.
    if (board_->countCardOnMap() == 0 && !clearedLogged_) {
        clearedLogged_ = true;
        engine::logDebug("board sandbox: board cleared, score %d", score_);
        board_->endGame();
    }
    if (autoplay_) autoplayStep(dt);
}

void BoardSandboxScene::autoplayStep(float dt) {
    botTimer_ += dt;
    // The timer keeps growing while the board refuses touches, so after a long animation the bot
    // moves on the first frame that accepts them.
    if (botTimer_ < kBotPause || !board_->isTouchEnabled()) return;
    botTimer_ = 0;
    const auto tiles = board_->getTiles();  // taps change the list
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Starting after i tries each pair once and never a tile with itself.
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (!board_->isExistPath(tiles[i], tiles[j])) continue;
            auto& events = engine::Director::getInstance().getEventDispatcher();
            // The tap goes through the event dispatcher like a player's, so the tile's position
            // has to be turned into world space, which takes in the holder's scale and place.
            events.tap(board_->convertToWorldSpace(tiles[i]->getPosition()));
            events.tap(board_->convertToWorldSpace(tiles[j]->getPosition()));
            // One pair for each pause. When no pair is found the timer has been reset already, so
            // the next search also waits 0.4 seconds.
            return;
        }
    }
}

int BoardSandboxScene::run(const Options& options) {
    // The clock is fixed before the scene exists, because the deal takes its seed from it.
    if (options.now) engine::TimeSource::setFixed(*options.now);
    SandboxApp app(options);
    engine::AppConfig config;
    config.backend = options.headless ? engine::BackendKind::Headless : engine::BackendKind::Sdl;
    config.title = "Nubo Connect board sandbox";
    config.fixedDt = static_cast<float>(options.dt);
    // Zero and negative counts both mean that no limit was asked for. A headless run then stops
    // after 600 frames, 10 seconds at the default step, while a window keeps the config's own
    // default.
    if (options.frames > 0) {
        config.maxFrames = static_cast<uint64_t>(options.frames);
    } else if (options.headless) {
        config.maxFrames = 600;
    }
    const uint64_t last = config.maxFrames;
    if (options.headless && !options.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshotDir, ec);
        // The app and the options are captured by reference, so both must live until the loop
        // ends. The test for the last frame catches runs whose length is no multiple of 120: 300
        // frames give pictures at 120, 240 and 300.
        config.afterFrame = [&app, &options, last](uint64_t frame) {
            if (frame % 120 == 0 || frame == last) app.saveScreenshot(shotPath(options.screenshotDir, frame));
        };
    }
    return app.run(config);
}

}  // namespace nubo
