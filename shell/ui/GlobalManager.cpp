// The menus' scene changes and the number/text helpers.
#include "shell/ui/GlobalManager.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"
#include "engine/TransitionScene.h"
#include "engine/UserDefault.h"
#include "host/FBSystem.h"
#include "shell/ui/ToastSystem.h"
#include "store/PlayMode.h"
#include "store/PlayerOptions.h"
#include "store/UserData.h"

namespace nubo {

namespace {

constexpr float kFade = 0.1f;

// A top-level screen change: a short fade, or a plain cut when the player asked for reduced motion.
void replaceRootWithFade(engine::Scene* scene) {
    auto& director = engine::Director::getInstance();
    if (PlayerOptions::game().isReducedMotion()) {
        director.replaceRootScene(scene);
    } else {
        director.replaceRootScene(engine::TransitionFade::create(kFade, scene));
    }
}

}  // namespace

GlobalManager* GlobalManager::getInstance() {
    static GlobalManager* instance = new GlobalManager();
    return instance;
}

void GlobalManager::setLastPlayMode(int mode) {
    engine::UserDefault::getInstance().setIntegerForKey(kLastPlayModeKey, mode != kNormalMode ? kEndlessMode : kNormalMode);
}

int GlobalManager::getLastPlayMode() {
    return engine::UserDefault::getInstance().getIntegerForKey(kLastPlayModeKey, kEndlessMode) == kNormalMode
               ? kNormalMode
               : kEndlessMode;
}

int GlobalManager::getTimeStamp() { return static_cast<int>(engine::TimeSource::now()); }

std::string GlobalManager::getIntToStr(int n) { return n > 0 ? std::to_string(n) : "0"; }

int GlobalManager::getStrToInt(const std::string& text) {
    // Every character counts as a digit, as the records expect; unsigned arithmetic keeps overflow defined.
    unsigned value = 0;
    for (char c : text) value = value * 10u + static_cast<unsigned>(c - '0');
    return static_cast<int>(value);
}

void GlobalManager::registerScene(SceneKind kind, SceneFactory factory) { factories_[kind] = std::move(factory); }

engine::RefPtr<engine::Scene> GlobalManager::createScene(SceneKind kind, int level) {
    auto it = factories_.find(kind);
    if (it == factories_.end() || !it->second) {
        engine::log("GlobalManager: no scene registered for this change; staying put");
        return nullptr;
    }
    return it->second(level);
}

void GlobalManager::enter(SceneKind kind, int level) {
    if (auto scene = createScene(kind, level)) {
        // Every menu move leads to a top-level screen: nothing pops back to a scene kept below (the mode
        // select under an endless run), so it is dropped rather than piling up run after run.
        replaceRootWithFade(scene);
    }
}

void GlobalManager::enterWorldMapScene() { enter(SceneKind::WorldMap, 0); }

void GlobalManager::enterHomeScene() { enter(SceneKind::Home, 0); }

void GlobalManager::enterGameScene(int level) { enter(SceneKind::Play, level); }

void GlobalManager::enterGameModeScene() { enter(SceneKind::GameMode, 0); }

void GlobalManager::enterDailyScene() { enter(SceneKind::Daily, 0); }

void GlobalManager::startGameScene(int level) {
    if (auto scene = createScene(SceneKind::Play, level)) engine::Director::getInstance().replaceScene(scene);
}

void GlobalManager::pushEndlessScene() {
    if (auto scene = createScene(SceneKind::Endless, 1)) engine::Director::getInstance().pushScene(scene);
}

void GlobalManager::watchBestRun(int mode) {
    if (auto scene = createScene(SceneKind::BestRun, mode)) {
        replaceRootWithFade(scene);
    } else {
        ToastSystem::system()->showText(kNoRunKept);
    }
}

void GlobalManager::shareFb() {
    char text[64];
    std::snprintf(text, sizeof text, "I got %d scores", UserData::getScore(0));
    FBSystem::system()->showShareOpenGraph(text);
}

engine::RefPtr<engine::Node> GlobalManager::createHighScoreBoard(engine::MenuItem::Callback closeCallback) {
    if (!boardFactory_) {
        engine::log("no high score board registered");
        return nullptr;
    }
    return boardFactory_(std::move(closeCallback));
}

}  // namespace nubo
