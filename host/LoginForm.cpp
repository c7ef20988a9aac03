// The login form's layout, focus and answer.
#include "host/LoginForm.h"

#include <string.h>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "host/CardStyle.h"

namespace nubo {

namespace {
// In the points of the game's popup panel (520 x 400), below the title ribbon.
constexpr float kNameSize = 22;
constexpr float kFieldFontSize = 24;
constexpr float kCaptionLeft = 46;
constexpr float kBoxLeft = 188;
constexpr float kFieldPadding = 14;
constexpr float kUsernameY = 222;  // the fields' bottom edges
constexpr float kPasswordY = 160;
constexpr float kButtonGap = 24;
constexpr float kButtonBottom = 40;
constexpr float kMessageY = 132;
constexpr float kMessageSize = 18;
// Names the delayed step that follows Enter, so that answer() can call it off.
const char* const kFocusKey = "login-focus";

// Outside the form nothing may keep the password: the buffer is overwritten before it is let go.
void wipe(std::string& secret) {
    // explicit_bzero is used because a plain memset on a buffer that is not read again may be
    // optimised away. It must run before clear(), which sets the size to 0 and would leave no
    // length to overwrite.
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}
}  // namespace

engine::RefPtr<LoginForm> LoginForm::create(AnswerHandler onAnswer) {
    engine::RefPtr<LoginForm> form(new LoginForm(std::move(onAnswer)));
    form->build();
    return form;
}

// Runs once, from create(), before the form can enter the screen: onEnter() and the handlers use
// the fields made here without null checks.
void LoginForm::build() {
    engine::Sprite* panel = CardStyle::addTitledPanel(this, "Log in");
    const engine::Size p = panel->getContentSize();

    username_ = buildField(panel, "User name", kUsernameY, usernameBox_);
    // This limit counts letters, while usernameProblem() counts bytes: 32 letters of two bytes
    // each fit the field but make 64 bytes, and are refused on OK.
    username_->setMaxLength(kMaxUsernameLetters);
    password_ = buildField(panel, "Password", kPasswordY, passwordBox_);
    password_->setMaxLength(kMaxPasswordLetters);
    password_->setPasswordEnabled(true);

    message_ = CardStyle::text("", kMessageSize, CardStyle::WARNING);
    message_->setPosition(p.width / 2, kMessageY);
    panel->addChild(message_);

    // The form holds its buttons and they hold these callbacks, so a strong reference here would
    // be a cycle that keeps the form alive for good.
    engine::WeakRef<LoginForm> self(this);
    cancel_ = CardStyle::button("Cancel", true, [self](engine::Ref*) {
        if (LoginForm* form = self.get()) form->cancel();
    });
    const float buttonWidth = cancel_->getContentSize().width;
    // Both x values are left edges, set so that the gap is centred: on a panel 520 wide, Cancel
    // ends at 248 and OK starts at 272.
    cancel_->setPosition(p.width / 2 - kButtonGap / 2 - buttonWidth, kButtonBottom);
    ok_ = CardStyle::button("OK", false, [self](engine::Ref*) {
        if (LoginForm* form = self.get()) form->submit();
    });
    ok_->setPosition(p.width / 2 + kButtonGap / 2, kButtonBottom);
    panel->addChild(engine::Menu::create({cancel_.get(), ok_.get()}), 2);
}

// Returns the text field and hands its focus rim back through focusRim. Rim and field are children
// of the box, so their positions count from the box's corner, while the caption sits on the panel
// and uses the panel's points.
engine::RefPtr<engine::ui::TextField> LoginForm::buildField(engine::Node* panel, const std::string& name, float y,
                                                            engine::RefPtr<engine::Sprite>& focusRim) {
    auto box = engine::Sprite::createWithSpriteFrameName(CardStyle::FIELD_FRAME);
    box->setAnchorPoint({0, 0});
    box->setPosition(kBoxLeft, y);
    panel->addChild(box);
    const engine::Size b = box->getContentSize();

    auto caption = CardStyle::text(name, kNameSize);
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(kCaptionLeft, y + b.height / 2);
    panel->addChild(caption);

    // The gold-rimmed box lies over the plain one while the field has the focus.
    focusRim = engine::Sprite::createWithSpriteFrameName(CardStyle::FOCUSED_FIELD_FRAME);
    focusRim->setAnchorPoint({0, 0});
    focusRim->setVisible(false);
    box->addChild(focusRim);

    auto field = engine::ui::TextField::create("", CardStyle::FONT, kFieldFontSize);
    field->setTextColor(CardStyle::FIELD_TEXT);
    field->setAnchorPoint({0, 0});
    // The padding comes off both sides, so a box 200 wide would leave 172 for the text.
    field->setContentSize({b.width - 2 * kFieldPadding, b.height});
    field->setPosition(kFieldPadding, 0);
    field->setMaxLengthEnabled(true);
    engine::WeakRef<LoginForm> self(this);
    // The listener is kept by the field itself, so it captures a plain pointer; a RefPtr would
    // make the field own itself.
    engine::ui::TextField* raw = field.get();
    field->addEventListener([self, raw](engine::Ref*, engine::ui::TextField::EventType type) {
        if (LoginForm* form = self.get()) form->onFieldEvent(raw, type);
    });
    box->addChild(field, 1);
    return field;
}

void LoginForm::onEnter() {
    engine::Layer::onEnter();
    registerListeners();
    // What is typed here is for the form alone: an "m" in a name must not mute the game, nor an Enter
    // held past the form's end press a button beneath it.
    engine::Director::getInstance().getEventDispatcher().grabKeyboard(this);
    // On a later entry a field that already has the focus keeps it, and a form that has answered
    // takes none.
    if (!answered_ && !username_->isAttached() && !password_->isAttached()) focus(username_);
}

// Runs at each onEnter(), so a listener is made only when there is none or the old one is no
// longer registered; otherwise a second entry would handle each key twice.
void LoginForm::registerListeners() {
    auto& events = engine::Director::getInstance().getEventDispatcher();
    if (!swallow_ || !swallow_->isRegistered()) {
        // The game under the form must not be played while it is up.
        swallow_ = engine::EventListenerTouchOneByOne::create();
        swallow_->setSwallowTouches(true);
        swallow_->onTouchBegan = [](engine::Touch*) { return true; };
        events.addEventListenerWithSceneGraphPriority(swallow_, this);
    }
    if (!keys_ || !keys_->isRegistered()) {
        keys_ = engine::EventListenerKeyboard::create();
        engine::WeakRef<LoginForm> self(this);
        keys_->onKeyPressed = [self](engine::KeyCode key) {
            if (LoginForm* form = self.get()) form->onKey(key);
        };
        events.addEventListenerWithSceneGraphPriority(keys_, this);
    }
}

void LoginForm::onFieldEvent(engine::ui::TextField* field, engine::ui::TextField::EventType type) {
    using Type = engine::ui::TextField::EventType;
    // Any field other than the user name's counts as the password field.
    engine::Sprite* rim = field == username_.get() ? usernameBox_.get() : passwordBox_.get();
    if (type == Type::ATTACH_WITH_IME) rim->setVisible(true);
    if (type == Type::DETACH_WITH_IME) rim->setVisible(false);
    if (type != Type::ENTER || answered_) return;
    // The field lets go of the focus once Enter has been handled, so the next step waits for the frame.
    const bool inUsername = field == username_.get();
    engine::WeakRef<LoginForm> self(this);
    scheduleOnce(
        [self, inUsername](float) {
            LoginForm* form = self.get();
            if (!form) return;
            if (inUsername) {
                form->focus(form->password_);
            } else {
                form->submit();
            }
        },
        0.0f, kFocusKey);
}

// Enter is not handled here: it comes through the field's own event, which knows which field it
// was typed in.
void LoginForm::onKey(engine::KeyCode key) {
    if (answered_) return;
    if (key == engine::KeyCode::Back) {
        cancel();
    } else if (key == engine::KeyCode::Tab) {
        // With neither field focused, Tab goes to the user name.
        focus(username_->isAttached() ? password_.get() : username_.get());
    }
}

// Expects one of the form's two fields. The other lets go first, and the detach and attach events
// then switch the rims in onFieldEvent().
void LoginForm::focus(engine::ui::TextField* field) {
    engine::ui::TextField* other = field == username_.get() ? password_.get() : username_.get();
    other->detachWithIME();
    field->attachWithIME();
}

// Gives the first problem found. The empty test must stay first, since front() and back() are
// undefined on an empty string. Length is in bytes: 16 two-byte letters (32 bytes) pass, 17 do
// not.
const char* LoginForm::usernameProblem(const std::string& username) {
    if (username.empty()) return "Enter your user name.";
    if (username.size() > kMaxUsernameBytes) return "That user name is too long.";
    if (username.front() == ' ' || username.back() == ' ') return "No space at the start or end of the name.";
    for (char c : username) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would read as -61 and fail the test
        // below as a control character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "The user name holds a character that cannot be used.";
    }
    return nullptr;
}

void LoginForm::submit() {
    if (answered_) return;
    if (const char* problem = usernameProblem(username_->getString())) {
        message_->setString(problem);
        focus(username_);
        return;
    }
    // Asks only for the length, so no copy of the password is made before it is needed.
    if (password_->getStringLength() == 0) {
        message_->setString("Enter your password.");
        focus(password_);
        return;
    }
    message_->setString("");
    // Copies are taken because answer() empties the fields before the handler reads the texts.
    std::string username = username_->getString();
    std::string password = password_->getString();
    answer(1, &username, &password);
    // The handler reads from this very buffer, so it is wiped only after answer() returns. The
    // form may be gone by then: use nothing but locals from here on.
    wipe(password);
}

void LoginForm::cancel() {
    if (answered_) return;
    answer(0, nullptr, nullptr);
}

void LoginForm::answer(int code, const std::string* username, const std::string* password) {
    // Set before anything else, so that events raised by the steps below find the form answered
    // and cannot submit or cancel again.
    answered_ = true;
    unschedule(kFocusKey);
    username_->detachWithIME();
    password_->detachWithIME();
    username_->setString("");
    password_->setString("");
    // Leaving the parent may drop the last other reference; this one keeps the form alive until
    // the handler has returned.
    engine::RefPtr<LoginForm> keep(this);
    AnswerHandler handler = std::move(onAnswer_);
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly.
    onAnswer_ = nullptr;
    removeFromParent();
    if (handler) handler(code, username ? username->c_str() : nullptr, password ? password->c_str() : nullptr);
}

}  // namespace nubo
