/*
 * Checks the small text language that ScriptPlayer turns into input: each line gives a frame
 * number, an event and its arguments. The first test needs no engine, since it only reads bad
 * scripts and compares the messages. The others run a scene, put listeners or text fields on it,
 * and hand each finished frame to onFrame, which sends the events due. What the listeners record
 * shows the order, the frame and the content of the events.
 */
#include <gtest/gtest.h>

#include "engine/EventListener.h"
#include "engine/Touch.h"
#include "engine/UITextField.h"
#include "app/ScriptPlayer.h"
#include "support/EngineFixture.h"

using nubo::ScriptPlayer;

TEST(ScriptPlayerTest, RejectsBadLinesNamingTheLine) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"10 tap 5", "script line 1: tap takes X and Y"},
        {"# c\n\nx tap 1 2", "script line 3: a line starts with its frame number"},
        {"-3 key back", "script line 1: a line starts with its frame number"},
        {"3 key home", "script line 1: unknown key \"home\" (back, left, right, up, down, enter, space, tab, p, m or f11)"},
        {"3 key", "script line 1: unknown key \"\" (back, left, right, up, down, enter, space, tab, p, m or f11)"},
        {"3 key Enter", "script line 1: unknown key \"Enter\" (back, left, right, up, down, enter, space, tab, p, m or f11)"},
        {"3 shot ../up", "script line 1: shot takes a plain file name"},
        {"3 shot", "script line 1: shot takes a plain file name"},
        {"3 swipe 1 2", "script line 1: unknown event \"swipe\" (tap, key, text, pad or shot)"},
        {"3 pad x", "script line 1: unknown pad button \"x\" (up, down, left, right, a, b, start or y)"},
        {"3 pad A", "script line 1: unknown pad button \"A\" (up, down, left, right, a, b, start or y)"},
        {"3 pad a b", "script line 1: unexpected text after the event"},
        {"3 tap 1 2 3", "script line 1: unexpected text after the event"},
        {"3 text", "script line 1: text takes UTF-8 letters after one space, without control characters"},
        {"3 text ", "script line 1: text takes UTF-8 letters after one space, without control characters"},
        {"3 text a\tb", "script line 1: text takes UTF-8 letters after one space, without control characters"},
        {"3 text \xff\xfe", "script line 1: text takes UTF-8 letters after one space, without control characters"},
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
    // The lines are out of order on purpose: frame 20 stands after a line for frame 30 and has a
    // leading space. The comment and the blank line yield no event.
    auto script = ScriptPlayer::parse("# a comment\n30 shot home\n 20 tap 100.5 200\n30 key back\n\n30 tap 1 2\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->lastFrame(), 30u);

    engine::Scene* scene = runNewScene();
    std::vector<std::string> seen;
    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch* t) {
        // The cast drops the fraction, so the tap at 100.5 is recorded as 100.
        seen.push_back("tap " + std::to_string(runner.getFrame()) + " " + std::to_string(int(t->getLocation().x)));
        // Returning true claims the touch for this listener.
        return true;
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](engine::KeyCode k) {
        if (k == engine::KeyCode::Back) seen.push_back("back " + std::to_string(runner.getFrame()));
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    script->setShotHandler([&](const std::string& name) { seen.push_back("shot " + name); });
    // Events are sent once their frame is over, and the runner still reports that frame's number
    // to the listeners.
    runner.setAfterFrame([&](uint64_t frame) { script->onFrame(frame); });
    step(40);
    EXPECT_TRUE(script->finished());
    // Frame 20 comes first although it was written second. The three events of frame 30 keep their
    // order in the file: shot, key, tap.
    EXPECT_EQ(seen, (std::vector<std::string>{"tap 20 100", "shot home", "back 30", "tap 30 1"}));
}

TEST_F(ScriptPlayerRunTest, EveryKeyNameReachesTheKeyListenersAsItsCode) {
    using engine::KeyCode;
    const std::vector<std::pair<std::string, KeyCode>> keys = {
        {"back", KeyCode::Back}, {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"up", KeyCode::Up},
        {"down", KeyCode::Down}, {"enter", KeyCode::Enter}, {"space", KeyCode::Space}, {"tab", KeyCode::Tab},
        {"p", KeyCode::P},       {"m", KeyCode::M},         {"f11", KeyCode::F11},
    };
    std::string text;
    // Gives each key a frame of its own, from 1 on: "1 key back", "2 key left" and so on up to
    // frame 11.
    for (size_t i = 0; i < keys.size(); ++i) text += std::to_string(i + 1) + " key " + keys[i].first + "\n";
    std::string error;
    auto script = ScriptPlayer::parse(text, error);
    ASSERT_TRUE(script) << error;

    engine::Scene* scene = runNewScene();
    std::vector<std::pair<KeyCode, uint64_t>> pressed, released;
    auto listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](KeyCode k) { pressed.emplace_back(k, runner.getFrame()); };
    listener->onKeyReleased = [&](KeyCode k) { released.emplace_back(k, runner.getFrame()); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    runner.setAfterFrame([&](uint64_t frame) { script->onFrame(frame); });
    // One frame more than there are keys, so the last one is surely sent.
    step(static_cast<int>(keys.size()) + 1);
    ASSERT_EQ(released.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each entry holds the key and the frame, so equal entries mean the same key on the same
        // frame.
        EXPECT_EQ(pressed[i], released[i]) << keys[i].first << ": a press and a release on the same frame";
        EXPECT_EQ(released[i].first, keys[i].second) << keys[i].first;
    }
}

TEST_F(ScriptPlayerRunTest, TextIsTypedLetterByLetterIntoTheFocusedField) {
    std::string error;
    // Everything after the one space is typed, spaces included; a carriage return ending the line is not.
    auto script = ScriptPlayer::parse("5 text  Anh \xc4\x91\xc3\xa0o\r\n50 text &=#+%\n", error);
    ASSERT_TRUE(script) << error;

    engine::Scene* scene = runNewScene();
    auto focused = engine::ui::TextField::create("name");
    auto other = engine::ui::TextField::create("other");
    scene->addChild(focused);
    scene->addChild(other);
    // Only this field takes the focus; the other must still be empty at the end.
    focused->attachWithIME();
    std::vector<std::string> deliveries;
    auto letters = engine::EventListenerTextInput::create();
    letters->onText = [&](const std::string& utf8) { deliveries.push_back(utf8); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(letters, scene);
    runner.setAfterFrame([&](uint64_t frame) { script->onFrame(frame); });
    // Stops between the two events, at frames 5 and 50, so the first text can be checked alone.
    // The next 40 frames pass the second.
    step(20);
    EXPECT_EQ(focused->getString(), " Anh \xc4\x91\xc3\xa0o");
    step(40);
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(focused->getString(), " Anh \xc4\x91\xc3\xa0o&=#+%");
    EXPECT_EQ(other->getString(), "");
    // One delivery per letter, not per byte: 8 for the first text with its two spaces, and 5 for
    // the second.
    ASSERT_EQ(deliveries.size(), 13u);
    // Index 5 follows the space, three letters and a space that are typed first.
    EXPECT_EQ(deliveries[5], "\xc4\x91");  // a two-byte letter arrives whole
}
