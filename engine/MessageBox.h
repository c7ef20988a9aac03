// The platform message box. It is always logged; a backend with a window also shows it on screen
// through the presenter it installs.
#pragma once

#include <functional>
#include <string>

namespace engine {

class MessageBox {
public:
    using Presenter = std::function<void(const std::string& title, const std::string& text)>;

    static void show(const std::string& text, const std::string& title);
    static void setPresenter(Presenter presenter);
};

}  // namespace engine
