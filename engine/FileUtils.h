// Resource and save-file access: the resource root with its search paths, the writable directory,
// whole-file reads, existence, removal and crash-safe writes.
//
// Resource names are relative ("map/1.jpg"); they are looked up under the resource root in each search
// path in order, then in the root itself. Absolute paths are used as they are. A name that cannot be
// found reads as empty (the caller logs what it missed); nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // The folder holding the application resources (the repo's resources/ in a desktop build).
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of a resource or absolute file; empty when it exists nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Whole-file reads; empty when the file is missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // The writable directory, always ending in "/". Created on first use.
    std::string getWritablePath() const;
    // Sets it: the folder the game's launcher decided on, or a test's temporary folder. Until it is
    // set, the writable directory is the working folder.
    void setWritablePath(const std::string& dir);
    // Where a program named `folder` keeps its data by default: $XDG_DATA_HOME/folder, else
    // ~/.local/share/folder, else folder + "-data" in the working folder.
    static std::string userDataFolder(const std::string& folder);
    // The same for settings ($XDG_CONFIG_HOME, else ~/.config) and for state such as logs
    // ($XDG_STATE_HOME, else ~/.local/state). A relative XDG path is ignored, as the XDG base
    // directory rules say.
    static std::string userConfigFolder(const std::string& folder);
    static std::string userStateFolder(const std::string& folder);

    // Where the player's settings (the key-value store, the window's place) and the logs go, each
    // ending in "/" and created when set; until set (or set to ""), the writable directory.
    std::string getSettingsPath() const;
    void setSettingsPath(const std::string& dir);
    std::string getStatePath() const;
    void setStatePath(const std::string& dir);

    // Writes the whole file so that a crash or a full disk leaves either the old file or the new one:
    // a temporary file beside it under a new unique name ("<name>.tmp-XXXXXX", made with O_EXCL and
    // O_NOFOLLOW, so a planted link is never written through) is written, synced, renamed over the
    // target, and the directory is synced. Returns false (and logs) when any step fails; the temporary
    // file is then removed and the old file is untouched.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool writeFileAtomically(const std::string& path, const std::string& text) {
        return writeFileAtomically(path, text.data(), text.size());
    }

    // Saved files are read through this: the last path component is never followed through a link,
    // only a regular file of at most `maxBytes` is read, and a FIFO or device never blocks the caller.
    enum class ReadStatus {
        Ok,
        Missing,       // no entry of that name
        NotAFile,      // a directory, link, FIFO, socket or device
        TooLarge,      // more than maxBytes
        NoPermission,  // there, but this user may not read it
        Failed,        // any other error while opening or reading
    };
    struct SavedFile {
        ReadStatus status = ReadStatus::Missing;
        std::vector<uint8_t> bytes;
        std::string reason;  // what went wrong, for the log (empty when Ok)
    };
    static SavedFile readSavedFile(const std::string& path, size_t maxBytes);

    // Like writeFileAtomically, and the file being replaced (when there is one) becomes `backupPath`,
    // itself replaced in one step, so that the backup is always the previous whole version.
    // On false, `why` (when given) says what failed, for the player.
    static bool writeFileKeepingBackup(const std::string& path, const std::string& backupPath, const void* data,
                                       size_t size, std::string* why = nullptr);

    // Renames whatever is at `path` (a file, link, directory, FIFO) to `path` + ".damaged-YYYYMMDD-HHMMSS"
    // (UTC, of `now`; "-2", "-3" ... added when that name is taken), so that it is kept but never read
    // or overwritten again. Gives the new name, or empty (logged) when the rename failed.
    static std::string moveAside(const std::string& path, int64_t now);

    // Removes the temporary files that writes in `dir` leave behind when the process is killed
    // mid-write, for the files named in `ownFiles` only: "<name>.tmp-XXXXXX" (and the journal SQLite
    // keeps beside one, "-journal") and the older fixed "<name>.tmp". Any other file of the folder,
    // whatever its name, stays. Links are removed, never followed. Gives how many were removed.
    static int removeStaleTempFiles(const std::string& dir, const std::vector<std::string>& ownFiles);

    // Appends to a file of the data folder, opened as the saved files are read: the last path
    // component is never followed through a link, only a regular file is written (created 0644 when
    // absent), and a FIFO never blocks. False (logged) when it could not be opened or written.
    static bool appendToFile(const std::string& path, const std::string& text);

    static bool removeFile(const std::string& path);
    static bool createDirectories(const std::string& dir);

    // Back to the state of a new process (tests).
    void reset();

private:
    // The bytes of a resource or data-folder file by name; empty (logged) when it cannot be read.
    std::vector<uint8_t> readNamedFile(const std::string& name) const;
    FileUtils();

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
    std::string settingsPath_;
    std::string statePath_;
};

}  // namespace engine
