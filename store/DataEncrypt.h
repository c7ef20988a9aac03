// The game's own key-value store: a small XML document kept in memory and saved, enciphered with
// AES-256-CBC, to "UserData.zqd" in the writable directory.
//
// The key and IV are drawn from the time-seeded process generator at every save and written in clear
// at the head of the file, so the cipher only obscures the record; it protects nothing (docs/store.md).
//
// Main thread only. Setters change memory only; nothing reaches the file until save().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

class DataEncrypt {
public:
    static constexpr const char* kFileName = "UserData.zqd";
    // The previous whole save, kept beside the file and loaded when the file itself cannot be.
    static constexpr const char* kBackupSuffix = ".bak";
    // A record is a few dozen keys; a file larger than this is not one.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    // Written first under the root at every save: the SHA-256 (hex) of the printed text after this
    // key's end tag, that is of every other key. A record whose keys do not match it is damaged; a
    // record without it (saved by an earlier version) is read as it is. Never held in memory.
    static constexpr const char* kDigestKey = "record-digest";

    // The game's store, loaded from the engine's writable path on the first call.
    static DataEncrypt& share();
    // Tests: drop the game's store, so that the next share() loads afresh from the writable path the
    // engine's file utilities give at that moment.
    static void resetInstance();

    // A store on `directory` (a folder path, with or without the trailing "/"), loaded at once.
    explicit DataEncrypt(std::string directory);
    virtual ~DataEncrypt();
    DataEncrypt(const DataEncrypt&) = delete;
    DataEncrypt& operator=(const DataEncrypt&) = delete;

    // Writes the whole document, replacing the file only once the new one is whole on disk; the file
    // it replaces becomes the backup. On false (logged) the old file is untouched and the document
    // stays in memory for a later try. Always false (logged once) when the file was there at load but
    // could not be read for lack of permission: such a file is never replaced.
    bool save();
    bool isSavingBlocked() const { return savingBlocked_; }
    // Told once per session, with the reason, the first time a save fails (the game shows it in the
    // message box). A store whose saving was blocked at load has said so already and tells nothing.
    using SaveFailureHandler = std::function<void(const std::string& message)>;
    void setSaveFailureHandler(SaveFailureHandler handler) { onSaveFailure_ = std::move(handler); }

    // What the player should be told about saved data that could not be read at load (the file was
    // moved aside and play starts fresh, or it cannot be read and nothing is saved), or empty. Given
    // once: the text is cleared when taken.
    std::string takeNotice();

    int getIntegerForKey(const std::string& key, int defaultValue) const;
    bool getBoolForKey(const std::string& key, bool defaultValue) const;
    // The value text as held in the document (valid until the document changes), or null.
    const char* getCStringForKey(const std::string& key) const;

    // A key must be an XML name (letters, digits, "-", "_", ".", ":"; not starting with a digit, "-" or
    // "."); another key would make the whole file unreadable, so it is logged and not stored.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    // The XML parser reads CR and CR LF back as LF, and a value of blanks only (or empty) back as
    // absent: both hold only after the next load.
    void setStringForKey(const std::string& key, const std::string& value);

    // Deciphers and parses a whole file image; the result replaces the document. True when it is a
    // whole record: the text parses to its end, has the root "UserData" and nothing beside it but
    // comments and blanks, and its keys match the digest key when it has one. Otherwise the document
    // is left empty (no root). Reads only within `size` bytes, however short or odd the image is.
    bool parseXMLData(size_t size, const uint8_t* bytes);
    // The file image save() writes: key, IV, then the enciphered printed document. Reseeds the
    // process generator from the time source, as every save does.
    std::vector<uint8_t> buildFileImage() const;
    // The document as printed into the file (before the zero fill and the cipher), the digest key
    // first.
    std::string printDocument() const;

    const std::string& filePath() const { return path_; }

private:
    enum class Loaded { Ok, Missing, Damaged, NoPermission };

    void initData();
    bool readFromDataFile();
    // parseXMLData, giving why the image is not a whole record (empty when it is one).
    std::string readImage(size_t size, const uint8_t* bytes);
    // Reads and parses one file into the document; `reason` says why it did not load.
    Loaded loadFile(const std::string& path, std::string& reason);
    // The file was there but is damaged: keep it under a dated name, then try the backup.
    void recoverFromDamage(const std::string& reason);
    bool loadBackup();
    std::string backupPath() const { return path_ + kBackupSuffix; }
    void createNewData();
    // Draws from the process generator (lrand48), one byte per draw.
    static void createKey(uint8_t* key);  // 32 bytes
    static void createIV(uint8_t* iv);    // 16 bytes

    std::string path_;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    bool savingBlocked_ = false;
    bool blockedLogged_ = false;
    std::string notice_;
    SaveFailureHandler onSaveFailure_;
    bool saveFailureTold_ = false;
};
