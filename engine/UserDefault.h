// The engine's small key-value store for flags and counters (bool, int and text values), kept as the
// property list "UserDefault.plist" in the writable directory.
//
// Main thread only. The file is read on first use. Setters change memory and mark the store dirty; the
// caller flushes right after, and flush replaces the file atomically, so that a crash leaves either the
// previous file or the new one. Changes that were never flushed are lost. The replaced file is kept as
// "UserDefault.plist.bak"; a file that cannot be read is moved aside under a dated name (logged) and
// the backup read instead.
#pragma once

#include <optional>
#include <string>

#include "engine/Value.h"

namespace engine {

class UserDefault {
public:
    // The store the game uses: "UserDefault.plist" in FileUtils' writable directory, resolved on first use.
    static UserDefault& getInstance();

    // A store in the writable directory as it is when the store is first used.
    UserDefault() = default;
    // A store kept in the given file (tests use a temporary directory).
    explicit UserDefault(std::string filePath);

    // The default is returned when the key is absent or holds a dict or an array.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the file if anything changed since the last successful flush. Returns false (and logs)
    // when the write failed; the changes stay pending and the next flush tries again.
    bool flush();

    // The file this store reads and writes (resolving the writable directory if not done yet).
    const std::string& getFilePath();
    // Forgets everything in memory, unflushed changes included; the next use reads the file again
    // (for the default store, from the writable directory as it is then).
    void reset();
    // Moves the store to another file, as reset() does.
    void setFilePath(std::string filePath);

    static constexpr const char* kFileName = "UserDefault.plist";
    // The file as it was before the last flush; read when the file itself cannot be.
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

private:
    // The values of one file; nothing when it is absent or cannot be used (then `damaged` says why).
    std::optional<ValueMap> readFile(const std::string& path, std::string& damaged);
    const Value* find(const std::string& key);
    void set(const std::string& key, Value value);
    void load();

    std::string fixedPath_;  // empty: the writable directory's kFileName
    std::string path_;       // the file in use, set when loaded
    ValueMap values_;
    bool loaded_ = false;
    bool dirty_ = false;
};

}  // namespace engine
