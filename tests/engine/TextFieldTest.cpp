/*
 * Drives a text field through the event dispatcher with taps, typed text and key presses, then
 * checks its string, its displayed text, its focus and the events it sent. A field starts empty
 * and unfocused, and typing reaches it only after a tap on it or attachWithIME. The fixture's
 * listener appends events to a vector, so a test can compare their whole order. Text is UTF-8,
 * written partly as byte escapes, while lengths and deletions count letters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/UITextField.h"
#include "support/EngineFixture.h"

using namespace engine;
using Event = ui::TextField::EventType;

namespace {

// A 300 x 40 field at (100, 400) on the scene.
class TextFieldTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runNewScene();
        field = ui::TextField::create("user name", "fonts/arial.ttf", 24);
        field->setAnchorPoint({0, 0});
        field->setContentSize({300, 40});
        field->setPosition(100, 400);
        field->addEventListener([this](Ref*, Event e) { events.push_back(e); });
        scene->addChild(field);
    }
    EventDispatcher& input() { return director.getEventDispatcher(); }
    void type(const std::string& text) { input().textInput(text); }
    void key(KeyCode k) {
        input().keyPressed(k);
        input().keyReleased(k);
    }

    Scene* scene = nullptr;
    RefPtr<ui::TextField> field;
    std::vector<Event> events;
};

}  // namespace

TEST_F(TextFieldTest, TypesOnlyWhileFocusedAndTapsMoveTheFocus) {
    type("ignored");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getDisplayedText(), "user name");
    input().tap({150, 420});
    EXPECT_TRUE(field->isAttached());
    type("Nguy");
    type("\xE1\xBB\x85n");  // "ễn"
    EXPECT_EQ(field->getString(), "Nguy\xE1\xBB\x85n");
    EXPECT_EQ(field->getDisplayedText(), field->getString());
    input().tap({700, 100});  // anywhere else
    EXPECT_FALSE(field->isAttached());
    type("x");
    // Six letters, though the string is eight bytes long because one letter takes three. The "x"
    // typed after the focus was lost is not in it.
    EXPECT_EQ(field->getStringLength(), 6u);
    // The text typed without focus, before and after, must leave no event here.
    EXPECT_EQ(events, (std::vector<Event>{Event::ATTACH_WITH_IME, Event::INSERT_TEXT, Event::INSERT_TEXT,
                                          Event::DETACH_WITH_IME}));
}

TEST_F(TextFieldTest, BackspaceRemovesWholeLetters) {
    field->attachWithIME();
    // "Việt" precomposed: the ệ is three bytes.
    type("Vi\xE1\xBB\x87");
    key(KeyCode::Backspace);
    EXPECT_EQ(field->getString(), "Vi");
    // The same letter decomposed: e, dot below, circumflex.
    type("e\xCC\xA3\xCC\x82t");
    key(KeyCode::Backspace);
    // The press before took the "t". This one removes the e together with both combining marks,
    // five bytes in one go.
    key(KeyCode::Backspace);
    EXPECT_EQ(field->getString(), "Vi");
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);  // on an empty field: nothing
    EXPECT_EQ(field->getString(), "");
    // Six presses but five events, since the one on the empty field reports nothing.
    EXPECT_EQ(std::count(events.begin(), events.end(), Event::DELETE_BACKWARD), 5);
}

TEST_F(TextFieldTest, PasswordMaxLengthAndBadInput) {
    field->setPasswordEnabled(true);
    field->setMaxLengthEnabled(true);
    field->setMaxLength(5);
    field->attachWithIME();
    type("m\xE1\xBA\xADt\n\xFF");  // "mật", a line break and a stray byte
    EXPECT_EQ(field->getString(), "m\xE1\xBA\xADt");
    EXPECT_EQ(field->getDisplayedText(), "\u2022\u2022\u2022");
    // The limit counts letters: "mật" uses three of the five although it is five bytes long, so
    // "kh" goes in and the rest is dropped.
    type("kh\xE1\xBA\xA9u");  // only two more letters fit
    EXPECT_EQ(field->getString(), "m\xE1\xBA\xADtkh");
    field->setPasswordStyleText("*");
    EXPECT_EQ(field->getDisplayedText(), "*****");
    field->setPasswordEnabled(false);
    // Masking changes only what is displayed; the real text was kept all along.
    EXPECT_EQ(field->getDisplayedText(), "m\xE1\xBA\xADtkh");
}

TEST_F(TextFieldTest, EnterReportsAndGivesUpTheFocus) {
    field->attachWithIME();
    type("an");
    key(KeyCode::Enter);
    EXPECT_FALSE(field->isAttached());
    key(KeyCode::Backspace);  // no longer focused
    EXPECT_EQ(field->getString(), "an");
    // ENTER comes before DETACH_WITH_IME, and the later Backspace adds nothing.
    EXPECT_EQ(events, (std::vector<Event>{Event::ATTACH_WITH_IME, Event::INSERT_TEXT, Event::ENTER,
                                          Event::DETACH_WITH_IME}));
    // The fixture's own reference keeps the field alive once the scene has let go of it.
    field->removeFromParent();
    field->attachWithIME();
    type("x");  // off stage: hears nothing
    EXPECT_EQ(field->getString(), "an");
}
