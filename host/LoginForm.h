// The desktop's login form over the game, in the game's popup art: a ribbon title, a user name field, a
// password field shown as bullets, OK and Cancel. It swallows every touch while it is shown; the user name field has
// the keyboard focus first, Tab moves it, Enter in the user name goes to the password, Enter in the password is OK,
// Back is Cancel. While it is shown it holds the keyboard: no key reaches the game beneath.
//
// It answers once, after leaving the screen: OK with code 1 and both texts, Cancel with code 0 and no
// texts. OK with a name the gateway would refuse (not 1 to 32 bytes of UTF-8, a control character, a
// space at either end) or an empty password does not answer: the form says why under the fields and
// the field to mend takes the focus. The texts are
// cleared from the fields before the answer and the form's own copy of the password is wiped after it:
// the password is passed on and never logged, drawn or kept. A form taken off the screen in any other way
// (the director's reset) ends without an answer.
#pragma once

#include <functional>
#include <string>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/UITextField.h"

namespace nubo {

class LoginForm : public engine::Layer {
public:
    // code 1: both texts; code 0: both null. The texts live only for the call.
    using AnswerHandler = std::function<void(int code, const char* username, const char* password)>;

    static constexpr size_t kMaxUsernameLetters = 32;
    static constexpr size_t kMaxPasswordLetters = 64;
    static constexpr size_t kMaxUsernameBytes = 32;

    // Why the gateway would refuse this user name, as the form says it; nullptr when it would take it.
    static const char* usernameProblem(const std::string& username);

    static engine::RefPtr<LoginForm> create(AnswerHandler onAnswer);

    void onEnter() override;

    // What the buttons do.
    void submit();
    void cancel();

    engine::ui::TextField* getUsernameField() const { return username_.get(); }
    engine::ui::TextField* getPasswordField() const { return password_.get(); }
    engine::MenuItem* getOkButton() const { return ok_.get(); }
    engine::MenuItem* getCancelButton() const { return cancel_.get(); }
    // The line under the fields: empty until OK was refused.
    engine::Label* getMessageLabel() const { return message_.get(); }
    bool hasAnswered() const { return answered_; }

protected:
    explicit LoginForm(AnswerHandler onAnswer) : onAnswer_(std::move(onAnswer)) {}

private:
    void build();
    engine::RefPtr<engine::ui::TextField> buildField(engine::Node* panel, const std::string& name, float y,
                                                     engine::RefPtr<engine::Sprite>& focusRim);
    void registerListeners();
    void onFieldEvent(engine::ui::TextField* field, engine::ui::TextField::EventType type);
    void onKey(engine::KeyCode key);
    void focus(engine::ui::TextField* field);
    void answer(int code, const std::string* username, const std::string* password);

    AnswerHandler onAnswer_;
    bool answered_ = false;
    engine::RefPtr<engine::ui::TextField> username_;
    engine::RefPtr<engine::ui::TextField> password_;
    engine::RefPtr<engine::Sprite> usernameBox_;  // the focus rims of the two fields
    engine::RefPtr<engine::Sprite> passwordBox_;
    engine::RefPtr<engine::MenuItemSprite> ok_;
    engine::RefPtr<engine::MenuItemSprite> cancel_;
    engine::RefPtr<engine::Label> message_;
    engine::RefPtr<engine::EventListenerTouchOneByOne> swallow_;
    engine::RefPtr<engine::EventListenerKeyboard> keys_;
};

}  // namespace nubo
