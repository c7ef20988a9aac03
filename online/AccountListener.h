// Who wants the login dialog's answer (the high score board hides its login button).
#pragma once

namespace nubo {

class AccountListener {
public:
    virtual ~AccountListener() = default;
    // code 1 or more: the player entered both texts; below 1 both are null. The password is for the
    // account service alone: every other listener gets null for it.
    virtual void onLoginMessage(int /*code*/, const char* /*username*/, const char* /*password*/) {}
};

}  // namespace nubo
