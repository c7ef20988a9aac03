/*
 * Walks through the game's scenes as a player would, by tapping nodes and stepping frames until
 * the expected scene or popup appears. One test goes from home over the map into level one, wins
 * it and returns; the other lets an endless run time out and goes back by way of the map. Waits
 * are bounded by a number of frames, so a scene that does not come fails the test and does not
 * hang it.
 */
#include <gtest/gtest.h>

#include "board/Card.h"
#include "board/MapNubo.h"
#include "engine/UIWidget.h"
#include "play/PlayNormal.h"
#include "play/WordMapScene.h"
#include "app/AutoPlayer.h"
#include "app/GameApp.h"
#include "shell/GameMode.h"
#include "shell/HomeScene.h"
#include "store/DBManager.h"
#include "store/DataManager.h"
#include "store/UserData.h"
#include "support/ShellFixture.h"

using nubo::PlayNormal;
using nubo::WordMapScene;

namespace {

class NavigationTest : public testsupport::ShellFixture {
protected:
    // The base fixture comes first, as the rest builds on the engine it sets up. The scenes are
    // registered by hand because these tests start at a scene of their own and do not run the
    // app's launch.
    void SetUp() override {
        ShellFixture::SetUp();
        loadAtlases();
        DBManager::getInstance().createTable();
        nubo::GameApp::registerScenes();
    }

    template <class T>
    T* running() {
        return dynamic_cast<T*>(director.getRunningScene());
    }
    // Steps until a scene of that kind runs (a fade settled).
    template <class T>
    T* waitFor(int maxFrames = 120) {
        // Ends early once the scene runs, or gives up after maxFrames. The scene is then looked up
        // again, so a timeout comes back as null.
        runner.stepUntil([this] { return running<T>() != nullptr; }, maxFrames);
        return running<T>();
    }

    // Searches depth first, a node before its children, and returns the first match. A null root
    // gives null, so the current popup can be passed in unchecked. The node returned is still
    // owned by its parent.
    static engine::Node* findNamed(engine::Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (const auto& child : root->getChildren())
            if (engine::Node* found = findNamed(child.get(), name)) return found;
        return nullptr;
    }

    // Plays the level to its end screen by tapping joinable pairs.
    void playToTheEnd(PlayNormal* play) {
        ASSERT_TRUE(runner.stepUntil([&] { return play->getStatusPlay() == nubo::kPlaying; }, 600));
        // The condition does the playing: it runs between frames, taps at most one pair and
        // returns false to go on. When touches are off or no pair is found it just waits for a
        // later frame. It ends as soon as the status is no longer playing, won or not, so the
        // caller checks which. The limit is 12000 frames, 200 seconds at 60 a second.
        ASSERT_TRUE(runner.stepUntil([&] {
            if (play->getStatusPlay() != nubo::kPlaying) return true;
            nubo::MapNubo* board = play->getBoard();
            if (board->isTouchEnabled()) {
                if (auto pair = nubo::AutoPlayer::findPair(*board)) {
                    tapNode(pair->first);
                    tapNode(pair->second);
                }
            }
            return false;
        }, 60 * 200));
        ASSERT_TRUE(runner.stepUntil([&] { return play->getCurrentPopup() != nullptr; }, 60 * 30));
    }
};

}  // namespace

TEST_F(NavigationTest, HomeToMapToLevelOneToTheWinScreenAndBackToTheMap) {
    director.runWithScene(nubo::HomeScene::scene());
    step();
    tapNode(running<nubo::HomeScene>()->getPlayButton());
    WordMapScene* map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr);
    step();

    // Buttons count from 0 and map ids from 1, so the first button opens map 1.
    tapNode(map->getMapButton(0));
    step();
    PlayNormal* play = running<PlayNormal>();  // no fade into the level
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getMapId(), 1);
    EXPECT_EQ(play->getPlayMode(), 0);
    playToTheEnd(play);
    ASSERT_EQ(play->getStatusPlay(), nubo::kWon);
    engine::Node* screen = play->getCurrentPopup();
    EXPECT_EQ(screen->getName(), "win-screen");
    EXPECT_EQ(UserData::getLevel(0), 2);

    engine::Node* menu = findNamed(screen, "menu");
    ASSERT_NE(menu, nullptr);
    advance(1.0);
    tapNode(menu);
    // Fetched again because the map opened from the home scene is not the one running now.
    map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr);
    step();
    // The new map shows the won level's stars and the next level open.
    EXPECT_GT(DataManager::getInstance().mapInfoList().at(0).asValueMap().at("Star").asInt(), 0);
    // An open level is told by a label among its button's children; index 1 is level two.
    bool secondHasNumber = false;
    for (const auto& child : map->getMapButton(1)->getChildren())
        if (dynamic_cast<engine::Label*>(child.get())) secondHasNumber = true;
    EXPECT_TRUE(secondHasNumber);
    testsupport::GameFixture::shot("world-map-after-level-1");
}

TEST_F(NavigationTest, EndlessRunsOverTheModeSelectAndItsEndLeadsToTheMap) {
    director.runWithScene(nubo::GameMode::scene());
    step();
    nubo::GameMode* mode = running<nubo::GameMode>();
    ASSERT_NE(mode, nullptr);
    tapNode(mode->getEndlessButton());
    step();
    PlayNormal* run = running<PlayNormal>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getPlayMode(), 1);
    EXPECT_EQ(run->getMapId(), 1);
    // The run is pushed on top of the mode select, which stays below it on the stack.
    EXPECT_EQ(director.getSceneStackDepth(), 2u);

    ASSERT_TRUE(runner.stepUntil([&] { return run->getStatusPlay() == nubo::kPlaying; }, 600));
    // Let the clock run out: the buy-time offer first, declined, then the lose screen.
    ASSERT_TRUE(runner.stepUntil([&] { return run->getCurrentPopup() != nullptr; }, 60 * 400));
    ASSERT_EQ(run->getCurrentPopup()->getName(), "buy-time-popup");
    advance(1.0);
    tapNode(findNamed(run->getCurrentPopup(), "close"));
    // There may be no popup between the offer closing and the lose screen opening, so null is
    // tested before the name is read.
    ASSERT_TRUE(runner.stepUntil([&] { return run->getCurrentPopup() && run->getCurrentPopup()->getName() == "lose-screen"; }, 60 * 10));
    engine::Node* menu = findNamed(run->getCurrentPopup(), "menu");
    ASSERT_NE(menu, nullptr) << run->getCurrentPopup()->getName();
    advance(1.0);
    tapNode(menu);
    WordMapScene* map = waitFor<WordMapScene>();
    EXPECT_NE(map, nullptr);
    EXPECT_EQ(director.getSceneStackDepth(), 1u);  // the mode select below the run is let go

    // Back from the world map goes home, at once.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    step();
    EXPECT_NE(running<nubo::HomeScene>(), nullptr);
}
