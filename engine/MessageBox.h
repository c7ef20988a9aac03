// The platform message box. It is always logged; it is shown on screen by the game's presenter when the
// game set one (drawn in the game's own frames), else by the one a backend with a window installs.
#pragma once

#include <functional>
#include <string>

namespace engine {

class MessageBox {
public:
    using Presenter = std::function<void(const std::string& title, const std::string& text)>;

    static void show(const std::string& text, const std::string& title);
    // The game's presenter; it wins over the window's. Empty: none.
    static void setPresenter(Presenter presenter);
    // The window backend's own (a platform dialog), used while the game has none.
    static void setWindowPresenter(Presenter presenter);
};

}  // namespace engine
