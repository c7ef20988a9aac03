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

    // Writes the whole file so that a crash or a full disk leaves either the old file or the new one:
    // a temporary file beside it is written, flushed and synced, renamed over the target, and the
    // directory is synced. Returns false (and logs) when any step fails; the old file is then untouched.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool writeFileAtomically(const std::string& path, const std::string& text) {
        return writeFileAtomically(path, text.data(), text.size());
    }

    static bool removeFile(const std::string& path);
    static bool createDirectories(const std::string& dir);

    // Back to the state of a new process (tests).
    void reset();

private:
    FileUtils();

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

}  // namespace engine
