#include <gtest/gtest.h>

#include "engine/EventListener.h"
#include "engine/Touch.h"
#include "app/ScriptPlayer.h"
#include "support/EngineFixture.h"

using nubo::ScriptPlayer;

TEST(ScriptPlayerTest, RejectsBadLinesNamingTheLine) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"10 tap 5", "script line 1: tap takes X and Y"},
        {"# c\n\nx tap 1 2", "script line 3: a line starts with its frame number"},
        {"-3 key back", "script line 1: a line starts with its frame number"},
        {"3 key home", "script line 1: the only key is back"},
        {"3 shot ../up", "script line 1: shot takes a plain file name"},
        {"3 shot", "script line 1: shot takes a plain file name"},
        {"3 swipe 1 2", "script line 1: unknown event \"swipe\" (tap, key or shot)"},
        {"3 tap 1 2 3", "script line 1: unexpected text after the event"},
    };
    for (const auto& [text, message] : bad) {
        std::string error;
        EXPECT_FALSE(ScriptPlayer::parse(text, error)) << text;
        EXPECT_EQ(error, message);
    }
}

class ScriptPlayerRunTest : public testsupport::EngineFixture {};

TEST_F(ScriptPlayerRunTest, PlaysEachEventAfterItsFrameInFileOrder) {
    std::string error;
    auto script = ScriptPlayer::parse("# a comment\n30 shot home\n 20 tap 100.5 200\n30 key back\n\n30 tap 1 2\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->lastFrame(), 30u);

    engine::Scene* scene = runNewScene();
    std::vector<std::string> seen;
    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch* t) {
        seen.push_back("tap " + std::to_string(runner.getFrame()) + " " + std::to_string(int(t->getLocation().x)));
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](engine::KeyCode k) {
        if (k == engine::KeyCode::Back) seen.push_back("back " + std::to_string(runner.getFrame()));
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    script->setShotHandler([&](const std::string& name) { seen.push_back("shot " + name); });
    runner.setAfterFrame([&](uint64_t frame) { script->onFrame(frame); });
    step(40);
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"tap 20 100", "shot home", "back 30", "tap 30 1"}));
}
