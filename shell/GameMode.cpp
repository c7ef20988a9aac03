// The mode select scene's buttons and back key.
#include "shell/GameMode.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Language.h"
#include "host/AdmobSystem.h"
#include "shell/ui/GlobalManager.h"
#include "shell/HomeScene.h"

namespace nubo {

// The constructor is private, so this is the way to get the scene. A RefPtr already holds it when
// initScene adds the children.
engine::RefPtr<GameMode> GameMode::scene() {
    engine::RefPtr<GameMode> mode(new GameMode());
    mode->initScene();
    return mode;
}

// Read in the constructor so that the language is known before initScene picks the pictures.
GameMode::GameMode() { languageCode = engine::Language::getCurrentLanguageCode(); }

void GameMode::initScene() {
    AdmobSystem::system()->hideAdmob();
    initBackground("menu-background.png");
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const bool vi = isVietnamese();
    auto* normal = initButton(vi ? "mode-normal_vi.png" : "mode-normal.png", [this](engine::Ref* s) { playNormal(s); }, true);
    // The two large buttons are centred at a quarter and three quarters of the width, so they stay
    // symmetrical at any screen size.
    normal->setPosition(w * 0.25f, h / 2);
    auto* endless =
        initButton(vi ? "mode-endless_vi.png" : "mode-endless.png", [this](engine::Ref* s) { playEndless(s); }, true);
    endless->setPosition(w * 0.75f, h / 2);
    auto* back = initButton("map/map_back.png", [](engine::Ref*) { GlobalManager::getInstance()->enterHomeScene(); }, false);
    back->setPosition(50, 50);
    // The game's plain button plate with the words on it: the daily challenge has no picture of its own.
    auto* daily = initButton("victory_top.png", [this](engine::Ref* s) { playDaily(s); }, true);
    daily->setPosition(w / 2, h * 0.11f);
    daily->setName("daily");
    auto words = engine::Label::createWithTTF(kDailyText, "UVNBanhMi.TTF", 26);
    words->setTextColor(engine::Color4B::WHITE);
    words->enableOutline(engine::Color4B::BLACK, 2);
    // A child's position is in its parent's coordinates, so half the button's own size centres the
    // words wherever the button stands.
    words->setPosition(daily->getContentSize().width / 2, daily->getContentSize().height / 2);
    daily->addChild(words, 1);
    // The four fields are weak references: they don't keep the buttons alive, and the getters
    // return nullptr once a button is gone.
    dailyButton_ = daily;
    normalButton_ = normal;
    endlessButton_ = endless;
    backButton_ = back;
}

void GameMode::onEnter() {
    BaseHomeScene::onEnter();
    listenForBackKey();
}

void GameMode::onExit() { BaseHomeScene::onExit(); }

void GameMode::playNormal(engine::Ref*) { GlobalManager::getInstance()->enterWorldMapScene(); }

// Endless is pushed on top of this scene, while the other two modes go through the manager's enter
// calls.
void GameMode::playEndless(engine::Ref*) { GlobalManager::getInstance()->pushEndlessScene(); }

void GameMode::playDaily(engine::Ref*) { GlobalManager::getInstance()->enterDailyScene(); }

void GameMode::onKeyReleased(engine::KeyCode key) {
    // Keys other than Back are ignored. The back button goes through GlobalManager instead, so a
    // change to the way home has to be made in both places.
    if (key == engine::KeyCode::Back) engine::Director::getInstance().replaceScene(HomeScene::scene());
}

}  // namespace nubo
