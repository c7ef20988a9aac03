/*
 * Drives the login form with taps, typed text and keys, and checks what it answers and when it
 * refuses to. A request goes through DesktopHost, which puts the form on top; the form then
 * reports either code 1 with both texts or code 0 with null texts, and closes. The login handler
 * collects these answers in a vector that the tests compare whole, so a doubled answer fails as
 * well as a wrong one. Beside the answers, the tests follow focus, refused names and whether
 * touches and keys stay away from the scene underneath.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CardTestSupport.h"
#include "HostTestSupport.h"
#include "engine/Label.h"
#include "host/DesktopHost.h"
#include "host/HostCallbacks.h"
#include "host/HostCalls.h"
#include "host/LoginForm.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace nubo {
namespace {

using hosttest::Login;

// The bullet is one character but three bytes in UTF-8, so bullets(10) holds 30 bytes. Zero gives
// an empty string.
std::string bullets(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\u2022";
    return out;
}

// The game's desktop host asked to log in over a plain scene; the answers are read where the account
// service reads them, the login handler.
class LoginFormTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hosttest::useGameResources();
        hosttest::countTouches(runNewScene(), sceneTouches);
        hosttest::recordLogins(logins);
    }
    void TearDown() override {
        // The handler keeps a reference to `logins`, so it has to go before the fixture's members
        // do.
        HostCallbacks::setLoginHandler(nullptr);
        EngineFixture::TearDown();
        engine::FileUtils::getInstance().reset();
    }

    // Looked up afresh on each call, so null tells that the form has closed.
    LoginForm* form() const { return hosttest::shownOnTop<LoginForm>(); }
    void tap(const engine::Node* node) { director.getEventDispatcher().tap(hosttest::centreOf(node)); }
    void type(const std::string& text) { director.getEventDispatcher().textInput(text); }
    void press(engine::KeyCode key) { director.getEventDispatcher().keyPressed(key); }
    LoginForm* showForm() {
        // Goes through the host call rather than building a form directly; while a form is up,
        // that same form comes back.
        host->callVoid(HostCalls::loginButton());
        return form();
    }

    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>();
    // Declared after `host`, since members are built in order and this one copies it. It is
    // destroyed first, putting the earlier host back.
    hosttest::ScopedHost scope{host};
    std::vector<Login> logins;
    int sceneTouches = 0;
};

TEST_F(LoginFormTest, OkAnswersWithBothTextsAndThePasswordIsNeitherShownNorLoggedNorKept) {
    // Opened before the form, so the log search at the end covers the whole login.
    testsupport::LogCapture log;
    LoginForm* shown = showForm();
    ASSERT_NE(shown, nullptr);
    // The reference keeps the field alive after the form closes; its text is read again then to
    // see that the password was wiped.
    engine::RefPtr<engine::ui::TextField> password(shown->getPasswordField());
    EXPECT_TRUE(shown->getUsernameField()->isAttached()) << "the user name has the focus first";

    tap(shown->getUsernameField());
    type("Lan Anh");
    tap(password);
    EXPECT_FALSE(shown->getUsernameField()->isAttached());
    EXPECT_TRUE(password->isAttached());
    // Ten characters go in, Backspace drops the `?` and `!` makes it ten again: s3cret pw!, shown
    // as ten bullets.
    type("s3cret pw?");
    press(engine::KeyCode::Backspace);
    type("!");
    EXPECT_EQ(sceneTouches, 0);

    EXPECT_EQ(password->getDisplayedText(), bullets(10));
    // Looks at the label used for drawing as well, since getDisplayedText() alone would not show
    // what that label holds.
    auto* drawn = dynamic_cast<engine::Label*>(password->getTextRenderer());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getString(), bullets(10));

    tap(shown->getOkButton());
    EXPECT_EQ(logins, (std::vector<Login>{{1, "Lan Anh", "s3cret pw!"}}));
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(password->getString(), "");
    EXPECT_EQ(log.joined().find("s3cret"), std::string::npos) << log.joined();

    // With the form gone a tap reaches the scene, so the zero above came from the form holding
    // touches rather than from a dead counter.
    director.getEventDispatcher().tap({20, 20});
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(LoginFormTest, CancelAndBackAnswerZeroWithoutTexts) {
    // Both fields are filled before leaving, so null texts show that typed text is held back, not
    // just absent. No step() comes before the checks: the answer and the closing must follow from
    // the key press or tap itself.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Back" : "Cancel");
        logins.clear();
        LoginForm* shown = showForm();
        ASSERT_NE(shown, nullptr);
        type("an");
        tap(shown->getPasswordField());
        type("pw");
        if (byKey) {
            press(engine::KeyCode::Back);
        } else {
            tap(shown->getCancelButton());
        }
        EXPECT_EQ(logins, (std::vector<Login>{{0, std::nullopt, std::nullopt}}));
        EXPECT_EQ(form(), nullptr);
    }
}

TEST_F(LoginFormTest, KeyboardOnlyAndNoAnswerWhileAFieldIsEmpty) {
    LoginForm* shown = showForm();
    ASSERT_NE(shown, nullptr);
    // Started after the first form is up, so the logged line can only come from the second
    // request.
    testsupport::LogCapture log;
    host->callVoid(HostCalls::loginButton());
    EXPECT_TRUE(log.contains("already shown"));
    ASSERT_EQ(form(), shown);
    engine::ui::TextField* name = shown->getUsernameField();
    engine::ui::TextField* password = shown->getPasswordField();

    // With both fields empty OK answers nothing and the name has the focus. Enter then moves from
    // the filled name to the password, and with that still empty gives no answer.
    tap(shown->getOkButton());
    EXPECT_TRUE(name->isAttached());
    type("an");
    press(engine::KeyCode::Enter);
    step();
    EXPECT_TRUE(password->isAttached());
    press(engine::KeyCode::Enter);
    step();
    EXPECT_TRUE(logins.empty());
    EXPECT_TRUE(password->isAttached()) << "the empty password takes the focus back";

    // Typing goes on at the end of what a field holds: once Tab is back at the name, `h` turns
    // `an` into `anh`, and Enter in the password sends both.
    type("pw");
    press(engine::KeyCode::Tab);
    EXPECT_TRUE(name->isAttached());
    type("h");
    press(engine::KeyCode::Tab);
    EXPECT_TRUE(password->isAttached());
    press(engine::KeyCode::Enter);
    step();
    EXPECT_EQ(logins, (std::vector<Login>{{1, "anh", "pw"}}));
    EXPECT_EQ(form(), nullptr);
}

TEST_F(LoginFormTest, ANameTheGatewayWouldRefuseIsExplainedInTheFormAndSentNowhere) {
    struct Case {
        std::string name;
        std::string password;
        const char* message;  // nullptr: answered
    };
    // The length limit counts bytes, not letters: 11 + 11 * 2 = 33 is refused, while 10 + 11 * 2 =
    // 32 passes. A space is refused at either end but allowed inside.
    const Case cases[] = {
        {"", "pw", "Enter your user name."},
        {" ann", "pw", "No space at the start or end of the name."},
        {"ann ", "pw", "No space at the start or end of the name."},
        {std::string(11, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "pw", "That user name is too long."},  // 22 letters, 33 bytes
        {"ann", "", "Enter your password."},
        {std::string(10, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "pw",
         nullptr},  // 32 bytes
        {"ann lee", "pw", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logins.clear();
        LoginForm* shown = showForm();
        ASSERT_NE(shown, nullptr);
        // setString() and submit() skip the typing and the tap, so the cases test the rules on the
        // text alone.
        shown->getUsernameField()->setString(c.name);
        shown->getPasswordField()->setString(c.password);
        shown->submit();
        step();
        if (c.message) {
            EXPECT_TRUE(logins.empty());
            ASSERT_EQ(form(), shown);
            EXPECT_EQ(shown->getMessageLabel()->getString(), c.message);
            EXPECT_TRUE(shown->getMessageLabel()->isVisible());
            // The focus goes to the field at fault. The message is turned into a std::string
            // because == on two char pointers would compare addresses.
            EXPECT_TRUE(std::string(c.message) == "Enter your password." ? shown->getPasswordField()->isAttached()
                                                                         : shown->getUsernameField()->isAttached());
            // A refusal leaves the form up, so it is cancelled to let the next case open a new
            // one. The answer this gives is cleared at the top of the loop.
            shown->cancel();
            step();
        } else {
            EXPECT_EQ(logins, (std::vector<Login>{{1, c.name, c.password}}));
        }
        EXPECT_EQ(form(), nullptr);
    }
    // The field itself takes no control character; the rule still holds for any text handed in.
    EXPECT_STREQ(LoginForm::usernameProblem("a\tb"), "The user name holds a character that cannot be used.");
    // 0x7f, DEL, lies above the printable ASCII range, so a test for values below the space would
    // miss it.
    EXPECT_STREQ(LoginForm::usernameProblem("a\x7f"), "The user name holds a character that cannot be used.");
    // The letter's two bytes, C3 BC, are negative where char is signed; a plain `< 0x20` check on
    // char would refuse it.
    EXPECT_EQ(LoginForm::usernameProblem("J\u00fcrgen"), nullptr);
}

}  // namespace
}  // namespace nubo

namespace nubo {

TEST_F(LoginFormTest, KeysTypedIntoTheFormNeverReachTheGame) {
    // The game's own keys: a listener ahead of every scene (as the keyboard navigator is) and one of the scene.
    std::vector<engine::KeyCode> heard;
    // Hears presses and releases, while the scene's listener below hears releases only. One free
    // key stroke therefore leaves three entries: press and release here, release there.
    auto first = engine::EventListenerKeyboard::create();
    first->onKeyPressed = [&](engine::KeyCode k) { heard.push_back(k); };
    first->onKeyReleased = [&](engine::KeyCode k) { heard.push_back(k); };
    director.getEventDispatcher().addEventListenerWithFixedPriority(first, -1);
    auto scene = engine::EventListenerKeyboard::create();
    scene->onKeyReleased = [&](engine::KeyCode k) { heard.push_back(k); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(scene, director.getRunningScene());

    LoginForm* shown = showForm();
    ASSERT_NE(shown, nullptr);
    step();
    auto& keys = director.getEventDispatcher();
    type("m");  // a letter arrives as text and as its key
    keys.keyPressed(engine::KeyCode::M);
    keys.keyReleased(engine::KeyCode::M);
    EXPECT_EQ(shown->getUsernameField()->getString(), "m");
    // Enter in the name just moves on to the password; its press and release both stay with the
    // form.
    keys.keyPressed(engine::KeyCode::Enter);
    keys.keyReleased(engine::KeyCode::Enter);
    step();
    type("pw");
    // Enter held: the form answers on the first press; the repeats and the release come after it.
    keys.keyPressed(engine::KeyCode::Enter);
    step();
    EXPECT_EQ(logins, (std::vector<Login>{{1, "m", "pw"}}));
    EXPECT_EQ(form(), nullptr);
    // The form is already gone here, yet the key that closed it is swallowed until it is released.
    // Otherwise the game would get repeats and a release for a press it never saw.
    keys.keyPressed(engine::KeyCode::Enter);
    keys.keyPressed(engine::KeyCode::Enter);
    keys.keyReleased(engine::KeyCode::Enter);
    EXPECT_TRUE(heard.empty()) << heard.size() << " keys reached the game";

    keys.keyPressed(engine::KeyCode::M);
    keys.keyReleased(engine::KeyCode::M);
    EXPECT_EQ(heard.size(), 3u) << "with the form gone, keys are the game's again";
}

}  // namespace nubo
