// The game's own names, which the launcher hands to the engine at start: the data folder's name, the
// window title, class and icon, and the HTTP user agent.
#pragma once

namespace nubo {

struct GameNames {
    // The data folder under $XDG_DATA_HOME or ~/.local/share, and the install folder under share/.
    static constexpr const char* kFolder = "nubo-connect";
    static constexpr const char* kWindowTitle = "Nubo Connect";
    // The desktop entry's id, which the window's class (WM_CLASS) carries so the desktop matches them.
    static constexpr const char* kAppId = "org.nuboconnect.NuboConnect";
    static constexpr const char* kWindowIcon = "iphone-hd/window-icon.png";  // the menu icon, in the resources
    static constexpr const char* kUserAgent = "NuboConnect/1.0";
};

}  // namespace nubo
