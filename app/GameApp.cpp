// Start-up: the design size, the store and the scene factories, then the first scene.
#include "app/GameApp.h"

#include "app/GameNames.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "online/PromoSystem.h"
#include "online/ReplaySender.h"
#include "play/DailyChallenge.h"
#include "play/PlayNormal.h"
#include "play/WordMapScene.h"
#include "shell/ui/BaseHomeScene.h"
#include "shell/GameMode.h"
#include "shell/HighScore.h"
#include "shell/ui/GlobalManager.h"
#include "shell/HomeScene.h"
#include "shell/LoadingScene.h"
#include "shell/ui/QuitPopup.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"

namespace nubo {

namespace {

// The files whose writes leave temporary names beside them: the kept files and their backups.
std::vector<std::string> filesWrittenWhole() {
    // Each kept name gives two entries, the file itself and its ".bak" copy, since both are swept
    // for leftovers.
    std::vector<std::string> names;
    for (const char* kept : PromoSystem::kKeptNames) {
        names.emplace_back(kept);
        names.emplace_back(std::string(kept) + ".bak");
    }
    return names;
}

}  // namespace

GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs() { setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

// The height is fixed and the width follows: 1920 x 1080 gives about 1138 x 640, and 1024 x 768
// gives about 853 x 640. A frame with no height gets 1136 x 640 instead of a division by zero.
engine::Size GameApp::designSizeFor(const engine::Size& frame) {
    if (frame.height <= 0) return {1136, 640};
    return {frame.width * 640 / frame.height, 640};
}

bool GameApp::applicationDidFinishLaunching() {
    auto& director = engine::Director::getInstance();
    // A view that is already in place is kept; one is made only when the director has none.
    if (!director.getOpenGLView()) director.setOpenGLView(std::make_unique<engine::GLView>(GameNames::kWindowTitle));
    director.setAnimationInterval(1.0 / 60);
    engine::GLView* view = director.getOpenGLView();
    const engine::Size frame = view->getFrameSize();
    engine::logDebug("------frameSize-------%f %f ", frame.width, frame.height);
    const engine::Size design = designSize_ ? *designSize_ : designSizeFor(frame);
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::ShowAll);
    engine::FileUtils::getInstance().setSearchPaths({"iphone-hd", "Sound"});
    // This has to come before the first scene is made, since it registers the factories through
    // which the launcher's choices are created.
    loadResources();
    keys_.install();
    if (sendsWaitingReplays_) ReplaySender::system()->sendWaiting();

    // A chosen first scene skips the loading scene, so the atlases and sounds are loaded here,
    // before the factory runs. A factory that gives nothing falls through to the normal start
    // below.
    if (firstScene_) {
        LoadingScene::loadResource();
        LoadingScene::preloadSounds();
        if (auto scene = firstScene_()) {
            director.runWithScene(scene);
            return true;
        }
        engine::log("the asked-for first scene could not be made; starting with the loading scene");
    }
    director.runWithScene(LoadingScene::scene());
    return true;
}

void GameApp::loadResources() {
    engine::Director::getInstance().setProjection2D();
    auto& files = engine::FileUtils::getInstance();
    engine::FileUtils::removeStaleTempFiles(files.getWritablePath(), filesWrittenWhole());
    // The key-value file and the window settings may be kept in a settings folder of their own.
    if (files.getSettingsPath() != files.getWritablePath())
        engine::FileUtils::removeStaleTempFiles(files.getSettingsPath(), filesWrittenWhole());
    // The record is read now, so that damage to it is found (and told) at start, not mid-menu.
    DataEncrypt::share().setSaveFailureHandler(
        [](const std::string& message) { engine::MessageBox::show(message, "Saved progress"); });
    DBManager::getInstance().createTable();
    DataManager::getInstance();
    // Notices are collected only after both stores have been opened, as that is when damage is
    // found.
    showSavedDataNotices();
    registerScenes();
    BaseHomeScene::applyStoredVolume();
}

void GameApp::showSavedDataNotices() {
    // Taking both notices before the first box is shown gives at most two messages, the record's
    // first; an empty notice shows nothing.
    for (std::string notice : {DataEncrypt::share().takeNotice(), DBManager::getInstance().takeNotice()}) {
        if (!notice.empty()) engine::MessageBox::show(notice, "Saved progress");
    }
}

// Menus ask GlobalManager for a kind of scene and a number, and these factories build it on
// demand. The number is a level for normal play and a map for an endless run; factories that need
// none ignore it.
void GameApp::registerScenes() {
    auto* gm = GlobalManager::getInstance();
    using Kind = GlobalManager::SceneKind;
    gm->registerScene(Kind::WorldMap, [](int) { return engine::RefPtr<engine::Scene>(WordMapScene::create()); });
    gm->registerScene(Kind::Home, [](int) { return engine::RefPtr<engine::Scene>(HomeScene::scene()); });
    gm->registerScene(Kind::GameMode, [](int) { return engine::RefPtr<engine::Scene>(GameMode::scene()); });
    gm->registerScene(Kind::Play, [](int level) { return engine::RefPtr<engine::Scene>(PlayNormal::scene(kNormalMode, level)); });
    gm->registerScene(Kind::Endless, [](int map) { return engine::RefPtr<engine::Scene>(PlayNormal::scene(kEndlessMode, map)); });
    // The day is read when the scene is made and not at registration, so a game left open past the
    // change of day deals the new one.
    gm->registerScene(Kind::Daily, [](int) { return engine::RefPtr<engine::Scene>(PlayNormal::dailyScene(DailyChallenge::today())); });
    // The daily tab's best run is today's.
    gm->registerScene(Kind::BestRun, [](int mode) {
        // Only the daily mode narrows the best run to one day; the other modes pass 0.
        const int level = mode == Replay::kDailyMode ? static_cast<int>(DailyChallenge::today()) : 0;
        return engine::RefPtr<engine::Scene>(PlayNormal::bestRunScene(mode, level));
    });
    HighScore::registerBoard();
    QuitPopup::install(*PromoSystem::system());
}

void GameApp::applicationDidEnterBackground() {
    // The cast gives null both when no scene is running and when the scene is of another type, so
    // only screens built on BaseHomeScene are told. They hear of it before the animation and the
    // music stop.
    if (auto* screen = dynamic_cast<BaseHomeScene*>(engine::Director::getInstance().getRunningScene())) {
        screen->onWindowFocusLost();
    }
    engine::Director::getInstance().stopAnimation();
    engine::AudioEngine::getInstance().pauseBackgroundMusic();
}

// Undoes the two stops made on entering the background. The screen itself is not told of the
// return here.
void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
    engine::AudioEngine::getInstance().resumeBackgroundMusic();
}

}  // namespace nubo
