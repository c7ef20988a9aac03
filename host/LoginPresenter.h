// The desktop login form (user name, password, OK, Cancel). The drawing side implements this; it answers
// through HostCallbacks::nativeOnLogin: code 1 with both texts on OK, code 0 on Cancel.
#pragma once

namespace nubo {

class LoginPresenter {
public:
    virtual ~LoginPresenter() = default;
    virtual void present() = 0;
};

}  // namespace nubo
