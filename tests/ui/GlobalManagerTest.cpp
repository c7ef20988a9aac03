/*
 * Checks number and text conversions, scene changes and the share text of a manager that exists
 * once per process. A scene change runs through a factory registered for its kind: the enter call
 * asks the factory for a scene, and the director shows it over the following frames, with or
 * without a fade. Factories stay registered from test to test unless cleared, so the scene fixture
 * empties them at the end.
 */
#include <gtest/gtest.h>

#include "engine/TransitionScene.h"
#include "engine/UserDefault.h"
#include "shell/ui/GlobalManager.h"
#include "support/EngineFixture.h"
#include "store/PlayerOptions.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using nubo::GlobalManager;

TEST(GlobalManagerTest, NumberTextConversions) {
    EXPECT_EQ(GlobalManager::getIntToStr(0), "0");
    // A negative number is not written with a sign: it comes out as zero.
    EXPECT_EQ(GlobalManager::getIntToStr(-7), "0");
    EXPECT_EQ(GlobalManager::getIntToStr(120), "120");
    EXPECT_EQ(GlobalManager::getStrToInt("42"), 42);
    EXPECT_EQ(GlobalManager::getStrToInt(""), 0);
    // Characters are not checked: ':' is one past '9'.
    EXPECT_EQ(GlobalManager::getStrToInt("1:"), 20);
}

class GlobalManagerSceneTest : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        // The factories refer to local variables of the finished test, so a later test must not be
        // able to call them.
        GlobalManager::getInstance()->clearScenes();
        EngineFixture::TearDown();
    }
};

TEST_F(GlobalManagerSceneTest, ChangesFadeForATenthOfASecondIntoTheRegisteredScene) {
    auto* gm = GlobalManager::getInstance();
    int askedLevel = -1;
    engine::RefPtr<engine::Scene> play = engine::Scene::create();
    gm->registerScene(GlobalManager::SceneKind::Play, [&](int level) {
        askedLevel = level;
        return play;
    });
    runNewScene();
    gm->enterGameScene(17);
    EXPECT_EQ(askedLevel, 17);
    // The factory has already run inside the enter call, but the running scene changes with a
    // frame, and then it is the fade.
    step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(director.getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.1f);
    EXPECT_EQ(fade->getInScene(), play.get());
    advance(0.1);
    step();
    EXPECT_EQ(director.getRunningScene(), play.get());
}

TEST_F(GlobalManagerSceneTest, WithReducedMotionAChangeCutsStraightToTheScene) {
    testsupport::TempDir dir;
    auto& store = engine::UserDefault::getInstance();
    // Redirected before the option is set, so that reduced motion is written to this test's folder
    // and not to a shared store.
    store.setFilePath(dir.file(engine::UserDefault::kFileName));
    nubo::PlayerOptions::game().setReducedMotion(true);
    auto* gm = GlobalManager::getInstance();
    engine::RefPtr<engine::Scene> home = engine::Scene::create();
    gm->registerScene(GlobalManager::SceneKind::Home, [&](int) { return home; });
    runNewScene();
    gm->enterHomeScene();
    step();
    EXPECT_EQ(director.getRunningScene(), home.get()) << "no fade in between";
    EXPECT_TRUE(home->isRunning());
    store.setFilePath("");  // back to the writable folder's store, unread
}

TEST_F(GlobalManagerSceneTest, EachEntryUsesItsOwnFactoryAndAMissingOneStaysPut) {
    auto* gm = GlobalManager::getInstance();
    std::vector<std::string> made;
    auto factory = [&](const char* name) {
        // The name is captured by value because it is a parameter that ends when this outer call
        // returns; the list outlives the factories' use and is captured by reference.
        return [&made, name](int) {
            made.push_back(name);
            return engine::Scene::create();
        };
    };
    gm->registerScene(GlobalManager::SceneKind::WorldMap, factory("map"));
    gm->registerScene(GlobalManager::SceneKind::Home, factory("home"));
    gm->registerScene(GlobalManager::SceneKind::GameMode, factory("mode"));
    engine::Scene* first = runNewScene();
    // Three changes without a frame in between: each factory still runs at once, in the order of
    // the calls.
    gm->enterWorldMapScene();
    gm->enterHomeScene();
    gm->enterGameModeScene();
    EXPECT_EQ(made, (std::vector<std::string>{"map", "home", "mode"}));

    // Enough frames for the last fade to end, so that current is a settled scene and not a
    // transition.
    step(20);
    engine::Scene* current = director.getRunningScene();
    ASSERT_NE(current, first);

    gm->clearScenes();
    testsupport::LogCapture log;
    gm->enterGameScene(3);
    step(20);
    EXPECT_TRUE(log.contains("no scene registered"));
    EXPECT_EQ(director.getRunningScene(), current);
}

#include "store/UserData.h"
#include "support/ShellFixture.h"

class GlobalManagerShareTest : public testsupport::ShellFixture {};

TEST_F(GlobalManagerShareTest, SharesTheNormalRunScore) {
    UserData::setScore(1234, 0);
    // A different score in the second slot shows that the text is taken from slot 0.
    UserData::setScore(99, 1);
    GlobalManager::getInstance()->shareFb();
    auto shares = host->callsTo("jniShare");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].args.at(0).asText(), "I got 1234 scores");
}
