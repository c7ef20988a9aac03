#include <gtest/gtest.h>

#include <fstream>

#include "engine/AudioEngine.h"
#include "engine/Language.h"
#include "engine/MenuItemToggle.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TransitionScene.h"
#include "engine/UserDefault.h"
#include "online/PromoSystem.h"
#include "engine/Label.h"
#include "shell/GameMode.h"
#include "shell/HomeScene.h"
#include "shell/ui/KeyboardNavigator.h"
#include "support/ShellFixture.h"

using nubo::GameMode;
using nubo::GlobalManager;
using nubo::HomeScene;

namespace {

class MenuScenesTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        // The base set-up comes first. The atlases must be loaded before a scene is checked,
        // because shows looks frames up by name in the shared cache.
        ShellFixture::SetUp();
        loadAtlases();
    }

    // Returns a raw pointer so that a test can use the scene's own getters. The reference passed
    // in ends with the call, so the pointer is good only while the director or someone else still
    // holds the scene.
    template <class T>
    T* run(engine::RefPtr<T> scene) {
        director.runWithScene(scene);
        step();
        return scene.get();
    }

    // Compares the frame the sprite holds with the one cached under the name. A null item, an item
    // of another type or an image that is not a sprite gives false instead of a crash, because
    // dynamic_cast passes null on.
    static bool shows(engine::Node* item, const char* frame) {
        auto* menuItem = dynamic_cast<engine::MenuItemSprite*>(item);
        auto* sprite = menuItem ? dynamic_cast<engine::Sprite*>(menuItem->getNormalImage()) : nullptr;
        return sprite && sprite->getSpriteFrame() == engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
    }

    // A promotion record whose picture is (or is not) in the writable directory.
    void promote(bool withPicture) {
        auto record = nubo::PromoObject::create();
        record->promoImg = "other-game.png";
        record->promoLink = "https://store.example/other-game";
        // The shop picture serves as the downloaded one, copied under the name the record carries.
        // The output stream is a temporary, so the file is closed and complete when the statement
        // ends.
        if (withPicture) {
            std::ifstream in(testsupport::resourcesDir() + "/iphone-hd/menu-shop.png", std::ios::binary);
            std::ofstream(writable("other-game.png"), std::ios::binary) << in.rdbuf();
        }
        nubo::PromoSystem::system()->noteDownloaded("other-game.png");  // and, without a picture, removed since
        nubo::PromoSystem::system()->saveToWritePaths({record}, nubo::PromoSystem::kFileName);
    }

    // The running scene once a change (with or without a fade) has settled.
    engine::Scene* settled() {
        step(20);
        engine::Scene* s = director.getRunningScene();
        // While a fade runs, the transition itself is the running scene, so the scene it leads to
        // is taken from it. Without a fade, or after it, the running scene is the destination.
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(s)) return fade->getInScene();
        return s;
    }
};

}  // namespace

TEST_F(MenuScenesTest, HomeShowsItsButtonsAndPlayLeadsToTheWorldMap) {
    HomeScene* home = run(HomeScene::scene());
    EXPECT_TRUE(shows(home->getPlayButton(), "menu-play.png"));
    // 1136 / 2 is 568, so the button is expected at (561, 299).
    EXPECT_EQ(home->getPlayButton()->getPosition(), engine::Vec2(1136 / 2 - 7, 320 - 21));
    EXPECT_EQ(home->getPromoButton(), nullptr);
    EXPECT_EQ(host->countOf("trackScreenName"), 1u);
    EXPECT_EQ(host->callsTo("trackScreenName").at(0).args.at(0).asText(), "Home Screen Android");
    advance(0.3);
    EXPECT_GT(home->getPlayButton()->getScale(), 1.0f);  // pulsing
    advance(1.0);
    testsupport::GameFixture::shot("home");

    // Called directly and without a sender, so the handler has to work without looking at who
    // called it.
    home->highScoreButtonHandler(nullptr);
    EXPECT_EQ(host->countOf("showAllLeatherBoard"), 1u);

    auto map = engine::Scene::create();
    // Registered when the home scene is already up, so the button has to look for its destination
    // when tapped, not when built. The lambda holds map by reference, so map must outlive the tap.
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::WorldMap, [&](int) { return map; });
    tapNode(home->getPlayButton());
    EXPECT_EQ(settled(), map.get());
}

TEST_F(MenuScenesTest, HomeWithTheKeyboardAloneQuitPopupSoundAndPlay) {
    nubo::KeyboardNavigator keys;
    keys.install();
    // Sends both halves of a key stroke and then a step. For Back on the home scene the release
    // alone is enough, as the back key tests below show.
    auto key = [&](engine::KeyCode k) {
        director.getEventDispatcher().keyPressed(k);
        director.getEventDispatcher().keyReleased(k);
        step();
    };
    HomeScene* home = run(HomeScene::scene());
    EXPECT_EQ(keys.focus().getFocused(home), nullptr) << "no focus drawn before a key";

    // The quit popup takes the focus: its buttons only, and back closes it again.
    key(engine::KeyCode::Back);
    ASSERT_NE(home->getOpenPopup(), nullptr);
    key(engine::KeyCode::Tab);
    engine::Node* inPopup = keys.focus().getFocused(home->getOpenPopup());
    ASSERT_NE(inPopup, nullptr);
    key(engine::KeyCode::Back);
    EXPECT_EQ(home->getOpenPopup(), nullptr);

    // M turns the sound off and on, remembered like the sound button.
    key(engine::KeyCode::M);
    // The default is the opposite of the expected value, so a flag that was never stored fails the
    // check. The same holds for the default false after the second M.
    EXPECT_FALSE(engine::UserDefault::getInstance().getBoolForKey("volume", true));
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 1u);  // the button shows sound off
    key(engine::KeyCode::M);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("volume", false));
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 0u);

    auto map = engine::Scene::create();
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::WorldMap, [&](int) { return map; });
    // The test does not fix the Tab order. The limit of 12 ends the loop if the play button never
    // gets the focus, and the assertion after it then reports that.
    for (int i = 0; i < 12 && keys.focus().getFocused(home) != home->getPlayButton(); ++i) key(engine::KeyCode::Tab);
    ASSERT_EQ(keys.focus().getFocused(home), home->getPlayButton());
    advance(0.5);
    testsupport::GameFixture::shot("home-keyboard-focus");
    key(engine::KeyCode::Enter);
    EXPECT_EQ(settled(), map.get());
    // The navigator is a local object, so it is uninstalled before it goes out of scope.
    keys.uninstall();
}

TEST_F(MenuScenesTest, VietnameseHomeAndPromotionButton) {
    engine::Language::setOverride("vi");
    promote(true);
    HomeScene* home = run(HomeScene::scene());
    EXPECT_TRUE(shows(home->getPlayButton(), "menu-play_vi.png"));
    ASSERT_NE(home->getPromoButton(), nullptr);
    // The button draws a frame from the atlas, not the promoted picture. That picture only has to
    // exist for the button to appear.
    EXPECT_TRUE(shows(home->getPromoButton(), "trau_vi.png"));
    // The tolerance admits 0.47 to 0.53, so the check holds at whatever point of the pulse it is
    // made.
    EXPECT_NEAR(home->getPromoButton()->getScale(), 0.5f, 0.03f);  // pulsing between 0.5 and 0.53
    tapNode(home->getPromoButton());
    auto links = host->callsTo("promoteClick");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].args.at(0).asText(), "https://store.example/other-game");
    auto events = host->callsTo("sentEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args.at(0).asText(), "View Promo game android");
    // The two spaces are part of the compared text.
    EXPECT_EQ(events[0].args.at(1).asText(), "Click  Android");
}

TEST_F(MenuScenesTest, APromotionWithoutItsPictureShowsNoButton) {
    // The record is saved and the download noted, but no file exists, so a record alone must not
    // bring up the button.
    promote(false);
    HomeScene* home = run(HomeScene::scene());
    EXPECT_EQ(home->getPromoButton(), nullptr);
}

TEST_F(MenuScenesTest, HomeBackKeyTogglesTheQuitPopup) {
    HomeScene* home = run(HomeScene::scene());
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    // No step comes between the key and this check, so the popup has to open while the release is
    // being handled.
    ASSERT_NE(home->getOpenPopup(), nullptr);
    EXPECT_EQ(home->getOpenPopup()->getLocalZOrder(), 11);
    advance(1.0);
    testsupport::GameFixture::shot("home-quit-popup");
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_EQ(home->getOpenPopup(), nullptr);
    // A third release must open the popup again, which shows that closing it also clears the
    // scene's note of an open popup.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_NE(home->getOpenPopup(), nullptr);
}

TEST_F(MenuScenesTest, HomeBackKeyClosesTheShopLikeItsCloseButton) {
    HomeScene* home = run(HomeScene::scene());
    int closed = 0;
    // The test object is the key under which the observer is removed at the end. The lambda refers
    // to a local counter, so it must not stay registered after the test.
    engine::NotificationCenter::getInstance().addObserver(this, nubo::ShopScene::kClosedNotification,
                                                          [&](const engine::Value&) { ++closed; });
    home->shopButtonHander(nullptr);
    auto shopOpen = [&] {
        // The shop is a child of the home scene, not a scene of its own, so it is found by its
        // type among the children.
        for (const auto& child : home->getChildren())
            if (dynamic_cast<nubo::ShopScene*>(child.get())) return true;
        return false;
    };
    ASSERT_TRUE(shopOpen());
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    step();
    EXPECT_FALSE(shopOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(home->getOpenPopup(), nullptr) << "no quit popup over the shop";
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    EXPECT_NE(home->getOpenPopup(), nullptr) << "with nothing open, back asks to quit";
    engine::NotificationCenter::getInstance().removeAllObservers(this);
}

TEST_F(MenuScenesTest, HomeSoundButtonStartsFromTheStoredFlag) {
    // Written before the scene is built, because the button takes its first state from it. False
    // gives index 1 (off); the first tap gives index 0 and stores true.
    engine::UserDefault::getInstance().setBoolForKey("volume", false);
    HomeScene* home = run(HomeScene::scene());
    ASSERT_NE(home->getVolumeButton(), nullptr);
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 1u);
    tapNode(home->getVolumeButton());
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 0u);
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("volume", false));
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getEffectsVolume(), 1.0f);
    tapNode(home->getVolumeButton());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.0f);
}

TEST_F(MenuScenesTest, ModeSelectLeadsOnAndItsBackKeyGoesHome) {
    GameMode* mode = run(GameMode::scene());
    EXPECT_TRUE(shows(mode->getNormalButton(), "mode-normal.png"));
    EXPECT_TRUE(shows(mode->getEndlessButton(), "mode-endless.png"));
    EXPECT_EQ(mode->getNormalButton()->getPosition(), engine::Vec2(1136 * 0.25f, 320));
    EXPECT_EQ(mode->getBackButton()->getPosition(), engine::Vec2(50, 50));
    testsupport::GameFixture::shot("mode-select");

    // Endless: a run pushed over the mode select, which stays below it.
    std::vector<int> endless;
    auto run1 = engine::Scene::create();
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::Endless, [&](int map) {
        endless.push_back(map);
        return run1;
    });
    tapNode(mode->getEndlessButton());
    step();
    // A single entry of 1 shows that one tap asks for one scene and passes 1 as the map.
    EXPECT_EQ(endless, std::vector<int>{1});
    EXPECT_EQ(director.getRunningScene(), run1.get());
    // Depth 2 means the mode select is still on the stack, which is why mode can be compared after
    // the pop.
    EXPECT_EQ(director.getSceneStackDepth(), 2u);
    director.popScene();
    step();
    EXPECT_EQ(director.getRunningScene(), mode);

    // The back key goes to the home scene, not to the previous scene; other keys do nothing.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Enter);
    step();
    EXPECT_EQ(director.getRunningScene(), mode);
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    step();
    // This test registers no factory for the home scene, so the arrival is recognised by type.
    EXPECT_NE(dynamic_cast<HomeScene*>(director.getRunningScene()), nullptr);
}

TEST_F(MenuScenesTest, ModeSelectButtonsGoThroughTheFades) {
    engine::Language::setOverride("vi");
    GameMode* mode = run(GameMode::scene());
    EXPECT_TRUE(shows(mode->getNormalButton(), "mode-normal_vi.png"));
    EXPECT_TRUE(shows(mode->getEndlessButton(), "mode-endless_vi.png"));
    auto map = engine::Scene::create();
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::WorldMap, [&](int) { return map; });
    tapNode(mode->getNormalButton());
    EXPECT_EQ(settled(), map.get());

    // The first mode select has been left by now, so a new one is run and mode is not used again.
    GameMode* again = run(GameMode::scene());
    auto home = engine::Scene::create();
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::Home, [&](int) { return home; });
    tapNode(again->getBackButton());
    EXPECT_EQ(settled(), home.get());
}

TEST_F(MenuScenesTest, ModeSelectsDailyChallengeStartsTheDaysDeal) {
    GameMode* mode = run(GameMode::scene());
    nubo::MenuItemSpriteScale* daily = mode->getDailyButton();
    ASSERT_NE(daily, nullptr);
    bool worded = false;
    for (const auto& child : daily->getChildren()) {
        // Each label child overwrites the result, so the last label among the children decides.
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) worded = label->getString() == GameMode::kDailyText;
    }
    EXPECT_TRUE(worded);
    testsupport::GameFixture::shot("mode-select-daily");
    int asked = 0;
    auto day = engine::Scene::create();
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::Daily, [&](int) {
        ++asked;
        return day;
    });
    tapNode(daily);
    // The factory must have been called exactly once when the tap is done, while the scene itself
    // may take further steps to arrive.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stepUntil([&] { return director.getRunningScene() == day.get(); }));
}
