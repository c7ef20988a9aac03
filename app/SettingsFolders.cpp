// Choosing the settings and log folders, and moving an older version's files into them.
#include "app/SettingsFolders.h"

#include <filesystem>
#include <system_error>

#include "app/GameNames.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "host/ServicesLog.h"

namespace nubo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWindowSettings = "window-settings.txt";  // the window backend's file

}  // namespace

bool SettingsFolders::moveOnce(const std::string& from, const std::string& to) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link is left where it is. A missing file also
    // ends here, which makes later runs do nothing.
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) return false;
    // rename() would replace an existing file, so this check is what protects it. A dangling link
    // at the new place counts as existing too.
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to, ec);
    if (ec) {
        // Another file system: a copy that must be whole before the old file goes.
        std::error_code copyError;
        if (!fs::copy_file(from, to, fs::copy_options::none, copyError)) {
            engine::log("cannot move %s to %s: %s", from.c_str(), to.c_str(), copyError.message().c_str());
            // A partial copy left here would make the next run stop at the exists check above and
            // never move the old file.
            fs::remove(to, copyError);
            return false;
        }
        fs::remove(from, ec);
    }
    engine::logDebug("moved %s to %s", from.c_str(), to.c_str());
    return true;
}

void SettingsFolders::choose(bool dataFolderNamed) {
    auto& files = engine::FileUtils::getInstance();
    if (dataFolderNamed) {
        files.setSettingsPath("");
        files.setStatePath("");
        return;
    }
    files.setSettingsPath(engine::FileUtils::userConfigFolder(GameNames::kFolder));
    files.setStatePath(engine::FileUtils::userStateFolder(GameNames::kFolder));
    // Read back only after both folders are set. File names are appended to these strings
    // directly, so each has to end with a separator.
    const std::string data = files.getWritablePath();
    const std::string settings = files.getSettingsPath();
    const std::string state = files.getStatePath();
    const std::string store = engine::UserDefault::kFileName;
    // Each file is moved on its own: if the store is already in the new folder but its backup is
    // not, the backup still moves.
    for (const std::string& name : {store, store + engine::UserDefault::kBackupSuffix, std::string(kWindowSettings)}) {
        moveOnce(data + name, settings + name);
    }
    moveOnce(data + ServicesLog::FILE_NAME, state + ServicesLog::FILE_NAME);
}

}  // namespace nubo
