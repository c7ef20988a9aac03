// Showing the login form.
#include "host/LoginFormPresenter.h"

#include "engine/Log.h"
#include "host/HostCallbacks.h"
#include "host/HostOverlay.h"

namespace nubo {

// Shows a login form on the host overlay and passes its answer to HostCallbacks, keeping only a
// weak reference so that the form's lifetime is not tied to the presenter.
void LoginFormPresenter::present() {
    if (shownForm()) {
        engine::log("desktop host: the login form is already shown");
        return;
    }
    auto form = LoginForm::create([](int code, const char* username, const char* password) {
        HostCallbacks::nativeOnLogin(code, username, password);
    });
    HostOverlay::show(form);
    form_ = form.get();
}

LoginForm* LoginFormPresenter::shownForm() const {
    LoginForm* form = form_.get();
    // A form that is off the screen or has answered may still be alive, and must not block a new
    // one.
    return form && form->isRunning() && !form->hasAnswered() ? form : nullptr;
}

}  // namespace nubo
