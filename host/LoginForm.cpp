// The login form's layout, focus and answer.
#include "host/LoginForm.h"

#include <string.h>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "host/CardStyle.h"

namespace nubo {

namespace {
constexpr engine::Size kPanel{600, 360};
constexpr float kTitleSize = 34;
constexpr float kNameSize = 24;
constexpr float kFieldFontSize = 26;
constexpr engine::Size kBox{330, 48};
constexpr float kBoxLeft = 220;
constexpr float kFieldPadding = 12;
constexpr engine::Size kButton{180, 56};
constexpr float kButtonGap = 30;
constexpr float kButtonBottom = 36;
constexpr float kMessageY = 118;
constexpr float kMessageSize = 20;
constexpr engine::Color4B kMessageColor{255, 170, 120, 255};
constexpr engine::Color4B kBoxColor{22, 26, 40, 255};
constexpr engine::Color4B kFocusedBoxColor{52, 64, 98, 255};
const char* const kFocusKey = "login-focus";

// Outside the form nothing may keep the password: the buffer is overwritten before it is let go.
void wipe(std::string& secret) {
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}
}  // namespace

engine::RefPtr<LoginForm> LoginForm::create(AnswerHandler onAnswer) {
    engine::RefPtr<LoginForm> form(new LoginForm(std::move(onAnswer)));
    form->build();
    return form;
}

void LoginForm::build() {
    auto panel = CardStyle::addTitledPanel(this, kPanel, "Log in", kTitleSize);

    username_ = buildField(panel, "User name", 214, usernameBox_);
    username_->setMaxLength(kMaxUsernameLetters);
    password_ = buildField(panel, "Password", 144, passwordBox_);
    password_->setMaxLength(kMaxPasswordLetters);
    password_->setPasswordEnabled(true);

    message_ = CardStyle::text("", kMessageSize, kMessageColor);
    message_->setPosition(kPanel.width / 2, kMessageY);
    panel->addChild(message_);

    engine::WeakRef<LoginForm> self(this);
    cancel_ = CardStyle::button("Cancel", kButton, CardStyle::QUIET_BUTTON, CardStyle::QUIET_BUTTON_PRESSED,
                                [self](engine::Ref*) {
                                    if (LoginForm* form = self.get()) form->cancel();
                                });
    cancel_->setPosition(kPanel.width / 2 - kButtonGap / 2 - kButton.width, kButtonBottom);
    ok_ = CardStyle::button("OK", kButton, CardStyle::BUTTON, CardStyle::BUTTON_PRESSED, [self](engine::Ref*) {
        if (LoginForm* form = self.get()) form->submit();
    });
    ok_->setPosition(kPanel.width / 2 + kButtonGap / 2, kButtonBottom);
    panel->addChild(engine::Menu::create({cancel_.get(), ok_.get()}), 2);
}

engine::RefPtr<engine::ui::TextField> LoginForm::buildField(engine::Node* panel, const std::string& name, float y,
                                                            engine::RefPtr<engine::LayerColor>& box) {
    auto caption = CardStyle::text(name, kNameSize, CardStyle::SOFT_TEXT);
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(50, y + kBox.height / 2);
    panel->addChild(caption);

    box = engine::LayerColor::create(kBoxColor, kBox.width, kBox.height);
    box->setPosition(kBoxLeft, y);
    panel->addChild(box);

    auto field = engine::ui::TextField::create("", CardStyle::FONT, kFieldFontSize);
    field->setAnchorPoint({0, 0});
    field->setContentSize({kBox.width - 2 * kFieldPadding, kBox.height});
    field->setPosition(kFieldPadding, 0);
    field->setMaxLengthEnabled(true);
    engine::WeakRef<LoginForm> self(this);
    engine::ui::TextField* raw = field.get();
    field->addEventListener([self, raw](engine::Ref*, engine::ui::TextField::EventType type) {
        if (LoginForm* form = self.get()) form->onFieldEvent(raw, type);
    });
    box->addChild(field);
    return field;
}

void LoginForm::onEnter() {
    engine::Layer::onEnter();
    registerListeners();
    // What is typed here is for the form alone: an "m" in a name must not mute the game, nor an Enter
    // held past the form's end press a button beneath it.
    engine::Director::getInstance().getEventDispatcher().grabKeyboard(this);
    if (!answered_ && !username_->isAttached() && !password_->isAttached()) focus(username_);
}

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
    engine::LayerColor* box = field == username_.get() ? usernameBox_.get() : passwordBox_.get();
    if (type == Type::ATTACH_WITH_IME) box->setColor({kFocusedBoxColor.r, kFocusedBoxColor.g, kFocusedBoxColor.b});
    if (type == Type::DETACH_WITH_IME) box->setColor({kBoxColor.r, kBoxColor.g, kBoxColor.b});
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

void LoginForm::onKey(engine::KeyCode key) {
    if (answered_) return;
    if (key == engine::KeyCode::Back) {
        cancel();
    } else if (key == engine::KeyCode::Tab) {
        focus(username_->isAttached() ? password_.get() : username_.get());
    }
}

void LoginForm::focus(engine::ui::TextField* field) {
    engine::ui::TextField* other = field == username_.get() ? password_.get() : username_.get();
    other->detachWithIME();
    field->attachWithIME();
}

const char* LoginForm::usernameProblem(const std::string& username) {
    if (username.empty()) return "Enter your user name.";
    if (username.size() > kMaxUsernameBytes) return "That user name is too long.";
    if (username.front() == ' ' || username.back() == ' ') return "No space at the start or end of the name.";
    for (char c : username) {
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
    if (password_->getStringLength() == 0) {
        message_->setString("Enter your password.");
        focus(password_);
        return;
    }
    message_->setString("");
    std::string username = username_->getString();
    std::string password = password_->getString();
    answer(1, &username, &password);
    wipe(password);
}

void LoginForm::cancel() {
    if (answered_) return;
    answer(0, nullptr, nullptr);
}

void LoginForm::answer(int code, const std::string* username, const std::string* password) {
    answered_ = true;
    unschedule(kFocusKey);
    username_->detachWithIME();
    password_->detachWithIME();
    username_->setString("");
    password_->setString("");
    engine::RefPtr<LoginForm> keep(this);
    AnswerHandler handler = std::move(onAnswer_);
    onAnswer_ = nullptr;
    removeFromParent();
    if (handler) handler(code, username ? username->c_str() : nullptr, password ? password->c_str() : nullptr);
}

}  // namespace nubo
