// Where the player's settings and the game's logs live. With the default data folder they follow the
// XDG base directories: settings (the key-value store "UserDefault.plist" and its ".bak", the
// window's "window-settings.txt") under $XDG_CONFIG_HOME/nubo-connect, the logs ("host-services.log")
// under $XDG_STATE_HOME/nubo-connect; saves stay in the data folder. Files an older version left in the
// data folder are moved there once, nothing lost (a file already in the new place is never
// overwritten). With a data folder named on the command line or in NUBO_DATA_DIR, everything stays
// in that one folder, so a test or a second player keeps to it.
#pragma once

#include <string>

namespace nubo {

class SettingsFolders {
public:
    // Sets FileUtils' settings and state folders (the data folder is already set) and moves old files.
    static void choose(bool dataFolderNamed);
    // Moves the regular file `from` (never a link) to `to` unless `to` exists; true when it moved.
    static bool moveOnce(const std::string& from, const std::string& to);
};

}  // namespace nubo
