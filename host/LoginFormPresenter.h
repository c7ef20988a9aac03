// The desktop's login presenter: the login call shows a LoginForm over the game, whose answer goes to
// the host's login callback (HostCallbacks::nativeOnLogin) on the main thread, as the phone's would.
#pragma once

#include "engine/Ref.h"
#include "host/LoginForm.h"
#include "host/LoginPresenter.h"

namespace nubo {

class LoginFormPresenter : public LoginPresenter {
public:
    // While a form is shown, asking again changes nothing (logged).
    void present() override;

    // The form on the screen now, or nullptr.
    LoginForm* shownForm() const;

private:
    engine::WeakRef<LoginForm> form_;
};

}  // namespace nubo
