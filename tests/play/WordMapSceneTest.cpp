/*
 * Drives the world map scene as a player would and checks its paging, locks, stars, button places
 * and rate prompt. A test first sets the stored data (map count, level, stars), then shows the map
 * through the director, then taps buttons or turns pages and reads the result. Data set after the
 * scene is created comes too late for the page it opens on. Starting a level is seen through a
 * registered factory that notes the level number and returns an empty scene. Button records count
 * from 0 and levels from 1, so record 16 is level 17.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/UIButton.h"
#include "play/WordMapScene.h"
#include "shell/ui/RateSystem.h"
#include "shell/ui/ToastSystem.h"
#include "store/DBManager.h"
#include "store/DataManager.h"
#include "store/UserData.h"
#include "support/LogCapture.h"
#include "support/RenderFixture.h"
#include "support/ShellFixture.h"

using nubo::GlobalManager;
using nubo::WordMapScene;

namespace {

class WordMapSceneTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        DBManager::getInstance().createTable();
        // The factory takes the place of the real level: a start shows up as one more number in
        // startedLevels, and the map is left for an empty scene.
        GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::Play, [this](int level) {
            startedLevels.push_back(level);
            return engine::Scene::create();
        });
    }

    // Keeps only the first `count` maps of the database (before the records are loaded).
    static void keepMaps(int count) {
        DBManager::getInstance().executeUpdate("delete from MapInfo where ID > ?", {std::to_string(count)});
    }

    // The returned pointer is not owned. The local reference ends with this function, so the
    // pointer is good only while the director keeps the scene; hold a RefPtr when a test has to
    // use the map after a scene change.
    WordMapScene* runMap() {
        auto scene = WordMapScene::create();
        director.runWithScene(scene);
        step(2);
        return scene.get();
    }

    // Tapping a map button, as a finger does: press and release on it.
    void tapMap(WordMapScene* map, int record) {
        // A record whose page has not been filled yet has no button. The assertion then leaves
        // this helper only, and the calling test goes on.
        engine::ui::Widget* button = map->getMapButton(record);
        ASSERT_NE(button, nullptr) << record;
        tapNode(button);
        step();
    }

    // An open map carries a Label among its direct children and a locked one has none. Labels
    // deeper in the tree are not looked for, and the button must not be null.
    static bool locked(engine::Node* button) {
        for (const auto& child : button->getChildren())
            if (dynamic_cast<engine::Label*>(child.get())) return false;
        return true;
    }

    // Level numbers in the order they were started, counted from 1.
    std::vector<int> startedLevels;
};

}  // namespace

TEST_F(WordMapSceneTest, AFreshPlayerSeesMapOneOpenAndTheRestLocked) {
    WordMapScene* map = runMap();
    EXPECT_EQ(map->getMapCount(), 160);
    // 160 maps at 8 to a page make 20 pages.
    EXPECT_EQ(map->getPageView()->getPageCount(), 20);
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 0);
    ASSERT_NE(map->getMapButton(0), nullptr);
    EXPECT_FALSE(locked(map->getMapButton(0)));
    for (int k = 1; k < 8; ++k) EXPECT_TRUE(locked(map->getMapButton(k))) << k;
    // The neighbour page is filled too, the one after it is not yet.
    EXPECT_NE(map->getMapButton(8), nullptr);
    // Record 16 is the first of page index 2, since 16 / 8 = 2.
    EXPECT_EQ(map->getMapButton(16), nullptr);
    testsupport::GameFixture::shot("world-map-page1");

    testsupport::LogCapture log;
    tapMap(map, 1);
    EXPECT_TRUE(log.contains("not unlock"));
    ASSERT_NE(nubo::ToastSystem::system()->getToastLabel(), nullptr);
    EXPECT_EQ(nubo::ToastSystem::system()->getToastLabel()->getString(), "Map not unlock");
    EXPECT_EQ(nubo::RateSystem::system()->getNumberPlay(), 0);  // a locked map is not counted

    tapMap(map, 0);
    // Record 0 starts level 1.
    EXPECT_EQ(startedLevels, std::vector<int>{1});
    EXPECT_EQ(nubo::RateSystem::system()->getNumberPlay(), 1);
}

TEST_F(WordMapSceneTest, LevelSeventeenOpensOnPageThreeWithStarsAndTwoRowsShifted) {
    // The records load before the level is raised: at load, every level below the reached one would
    // show a star, and this page is about which ones do.
    DataManager::getInstance();
    UserData::setLevel(17, 0);
    DataManager::getInstance().updateMapStar(1, 3);
    DataManager::getInstance().updateMapStar(2, 1);
    DataManager::getInstance().updateMapStar(17, 2);
    loadAtlases();
    WordMapScene* map = runMap();
    // Level 17 is record 16, and 16 / 8 = 2 gives the page index.
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 2);
    engine::ui::Widget* first = map->getMapButton(16);
    ASSERT_NE(first, nullptr);
    // A button is named by its place on the page, from "1" up, not by its level.
    EXPECT_EQ(first->getName(), "1");
    EXPECT_FALSE(locked(first));
    EXPECT_TRUE(locked(map->getMapButton(17)));

    // Page width 1136: d = 170; the upper rows start 85 left of the bottom row.
    EXPECT_EQ(first->getPosition(), engine::Vec2(170, 530));
    EXPECT_EQ(map->getMapButton(19)->getPosition(), engine::Vec2(170, 360));
    EXPECT_EQ(map->getMapButton(22)->getPosition(), engine::Vec2(255, 190));
    EXPECT_EQ(map->getMapButton(23)->getPosition(), engine::Vec2(425, 190));
    testsupport::GameFixture::shot("world-map-page3");

    // Pages 2 to 4 are filled; stars come from the records.
    auto starOf = [](engine::Node* button) -> std::string {
        // The star is told from other sprites on the button by its anchor in the middle of the top
        // edge, so a change of that anchor makes this find no star.
        for (const auto& child : button->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getAnchorPoint() == engine::Vec2(0.5f, 1.0f))
                return "star";
        return "";
    };
    EXPECT_EQ(starOf(first), "star");
    EXPECT_EQ(starOf(map->getMapButton(17)), "");
    ASSERT_NE(map->getMapButton(8), nullptr);
    // Record 8 is level 9, which has been passed but was given no star above.
    EXPECT_EQ(starOf(map->getMapButton(8)), "");

    // Turning back to page 1 fills it and shows its stars.
    map->getPreviousButton()->activate();
    step(30);
    map->getPreviousButton()->activate();
    step(30);
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 0);
    // updateMapStar counts from 1: the three stars of map 1 belong to record 0, while record 2 is
    // map 3, which has none.
    EXPECT_EQ(starOf(map->getMapButton(0)), "star");
    EXPECT_EQ(starOf(map->getMapButton(2)), "");
    map->getPreviousButton()->activate();  // stays on the first page
    step(30);
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 0);
}

TEST_F(WordMapSceneTest, TwentyMapsMakeThreePagesAndTheLastHoldsFour) {
    // The delete has to come before anything loads the map records, or the map would still be
    // built from the full table.
    keepMaps(20);
    UserData::setLevel(20, 0);
    WordMapScene* map = runMap();
    // 20 maps are 8 + 8 + 4, so the third page is only half full.
    ASSERT_EQ(map->getPageView()->getPageCount(), 3);
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 2);
    std::vector<std::string> names;
    // Names start again at "1" on the last page, though these are maps 17 to 20.
    for (int k = 16; k < 20; ++k) names.push_back(map->getMapButton(k)->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(map->getMapButton(18)->getPositionY(), 530);  // three in the top row
    EXPECT_EQ(map->getMapButton(19)->getPositionY(), 360);  // one in the middle row
    EXPECT_EQ(map->getPageView()->getPage(2)->getBackGroundImageName(), "map/3.jpg");
    map->getNextButton()->activate();  // already the last page
    step(30);
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 2);
}

TEST_F(WordMapSceneTest, PageElevenReusesTheFirstBackground) {
    UserData::setLevel(81, 0);
    WordMapScene* map = runMap();
    // Level 81 gives (81 - 1) / 8 = 10. There are ten backgrounds, so index 9 shows number 10 and
    // index 10 begins again at number 1.
    EXPECT_EQ(map->getPageView()->getCurrentPageIndex(), 10);
    EXPECT_EQ(map->getPageView()->getPage(10)->getBackGroundImageName(), "map/1.jpg");
    EXPECT_EQ(map->getPageView()->getPage(9)->getBackGroundImageName(), "map/10.jpg");
}

TEST_F(WordMapSceneTest, BackAndPreviousButtonsDoNotShareAPoint) {
    WordMapScene* map = runMap();
    const engine::Rect back = map->getBackButton()->getBoundingBox();
    const engine::Rect previous = map->getPreviousButton()->getBoundingBox();
    // Only the x ranges are compared, in either order. Edges that merely touch count as shared.
    EXPECT_TRUE(back.maxX() < previous.minX() || previous.maxX() < back.minX());
    EXPECT_EQ(previous.origin, engine::Vec2(10, 10));

    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::GameMode, [](int) { return engine::Scene::create(); });
    tapNode(map->getBackButton());
    step();
    // This compares addresses only; the old map may be gone after the change of scene, so it must
    // not be used here.
    EXPECT_NE(director.getRunningScene(), map);

    engine::RefPtr<WordMapScene> second = WordMapScene::create();
    // The level is raised after the map is created, so the map still opens on page index 0: Next
    // leads to 1 and Previous back to 0. Raised before, it would open on (20 - 1) / 8 = 2 and end
    // there again.
    UserData::setLevel(20, 0);
    director.replaceScene(second);
    step(2);
    ASSERT_EQ(director.getRunningScene(), second.get());
    second->getNextButton()->activate();
    step(30);
    tapNode(second->getPreviousButton());
    step(30);
    EXPECT_EQ(second->getPageView()->getCurrentPageIndex(), 0);
    EXPECT_EQ(director.getRunningScene(), second.get());
}

TEST_F(WordMapSceneTest, RatePromptComesOnEveryTenthCountedStartUntilRated) {
    UserData::setLevel(5, 0);
    auto* rate = nubo::RateSystem::system();
    // Each start leaves the map for the level, so each touch is on a new map.
    for (int i = 0; i < 10; ++i) tapMap(runMap(), 0);
    EXPECT_EQ(startedLevels.size(), 10u);
    EXPECT_EQ(rate->getNumberPlay(), 10);

    // Count 10 read before the touch: the dialog comes instead of the level.
    WordMapScene* map = runMap();
    tapMap(map, 2);
    EXPECT_EQ(startedLevels.size(), 10u);
    // The touch that brings up the dialog is counted as well, though no level has started yet.
    EXPECT_EQ(rate->getNumberPlay(), 11);
    engine::Node* popup = nullptr;
    for (const auto& child : map->getChildren())
        if (dynamic_cast<nubo::PopupTopLayer*>(child.get())) popup = child.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 10);
    advance(1.0);
    testsupport::GameFixture::shot("rate-prompt");

    // "later" enters the level through the fade.
    auto* dialog = popup->getChildren().at(0).get();
    engine::Node* menu = dialog->getChildren().back().get();
    auto* later = static_cast<engine::MenuItem*>(menu->getChildren().at(1).get());
    tapNode(later);
    std::vector<int> expected(10, 1);
    // Record 2 was touched, so the delayed start is level 3.
    expected.push_back(3);
    EXPECT_EQ(startedLevels, expected);
}

TEST_F(WordMapSceneTest, RateButtonRatesAndStaysOnTheMap) {
    // A stored count of 20 is a multiple of ten, so the first touch brings up the prompt without
    // ten starts before it.
    engine::UserDefault::getInstance().setIntegerForKey(nubo::RateSystem::kCountKey, 20);
    UserData::setLevel(2, 0);
    WordMapScene* map = runMap();
    tapMap(map, 1);
    engine::Node* popup = nullptr;
    for (const auto& child : map->getChildren())
        if (dynamic_cast<nubo::PopupTopLayer*>(child.get())) popup = child.get();
    ASSERT_NE(popup, nullptr);
    advance(1.0);
    engine::Node* menu = popup->getChildren().at(0)->getChildren().back().get();
    // The weak reference does not keep the popup alive, so it turns empty once the map lets the
    // popup go.
    engine::WeakRef<engine::Node> gone = popup;
    tapNode(menu->getChildren().at(0).get());
    step();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(startedLevels.empty());
    EXPECT_EQ(host->countOf("rateButton"), 1u);
    EXPECT_TRUE(nubo::RateSystem::system()->isRated());
    // Twelve touches from a count of 21 on would pass 30, where an unrated player is asked again.
    // Twelve starts show that no prompt came between.
    for (int i = 0; i < 12; ++i) tapMap(runMap(), 1);
    EXPECT_EQ(startedLevels.size(), 12u);
}

TEST_F(WordMapSceneTest, BackKeyGoesHome) {
    loadAtlases();
    engine::Scene* home = nullptr;
    GlobalManager::getInstance()->registerScene(GlobalManager::SceneKind::Home, [&home](int) {
        auto scene = engine::Scene::create();
        home = scene.get();
        return scene;
    });
    WordMapScene* map = runMap();
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    step();
    EXPECT_NE(director.getRunningScene(), map);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(director.getRunningScene(), home);
}

TEST_F(WordMapSceneTest, TheWayToTheModeSelectHasItsOwnPictureNotTheBackArrow) {
    // The mode select's back button (home) keeps the arrow; this button leads on, so it must not wear it.
    WordMapScene* map = runMap();
    const engine::Rect box = map->getBackButton()->getBoundingBox();
    const engine::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
    const float radius = box.size.width / 2 - 10;  // inside the round button's rim
    // Colours are kept in loop order. The second pass must walk the same points in the same order,
    // as it pairs them by a running index.
    std::vector<engine::Color4B> drawn;
    render();
    for (float y = -radius; y <= radius; y += 2)
        for (float x = -radius; x <= radius; x += 2)
            if (x * x + y * y <= radius * radius) drawn.push_back(probe(centre.x + x, centre.y + y));

    auto arrow = engine::Sprite::create("map/map_back.png");
    // The arrow is laid over the button at the same centre and above it, so the second pass reads
    // arrow pixels. Where the arrow picture is transparent the button shows through, and those
    // points count as equal.
    arrow->setPosition(centre);
    map->addChild(arrow, 100);
    render();
    size_t i = 0, differ = 0;
    for (float y = -radius; y <= radius; y += 2)
        for (float x = -radius; x <= radius; x += 2)
            if (x * x + y * y <= radius * radius)
                differ += !testsupport::colorNear(drawn[i++], probe(centre.x + x, centre.y + y), 40);
    EXPECT_GT(differ, drawn.size() / 2) << differ << " of " << drawn.size() << " pixels differ from the back arrow";
}
