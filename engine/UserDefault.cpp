// The engine's key-value store on a property list.
#include "engine/UserDefault.h"

#include <filesystem>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/TimeSource.h"

namespace engine {

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

// Nothing is read here; the path is resolved and the file loaded on first use.
UserDefault::UserDefault(std::string filePath) : fixedPath_(std::move(filePath)) {}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }

void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

bool UserDefault::flush() {
    load();
    if (!dirty_) return true;
    std::string text = PropertyList::writeDict(values_);
    if (!FileUtils::writeFileKeepingBackup(path_, path_ + kBackupSuffix, text.data(), text.size())) {
        log("key-value store: changes not saved to %s", path_.c_str());
        return false;
    }
    // Cleared only after a successful write, so a failed flush leaves the changes pending.
    dirty_ = false;
    return true;
}

// Loads first because path_ is empty until then. The reference is to the member itself, so reset()
// empties what it shows.
const std::string& UserDefault::getFilePath() {
    load();
    return path_;
}

void UserDefault::reset() {
    values_.clear();
    path_.clear();
    loaded_ = false;
    dirty_ = false;
}

// An empty path returns the store to the writable directory. Unflushed changes are dropped, so
// flush first to keep them.
void UserDefault::setFilePath(std::string filePath) {
    fixedPath_ = std::move(filePath);
    reset();
}

// The pointer leads into values_, so use it before the store is changed or reset. A stored Null
// counts as absent, like a dict or an array.
const Value* UserDefault::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    Value::Type t = it->second.getType();
    if (t == Value::Type::Map || t == Value::Type::Vector || t == Value::Type::Null) return nullptr;
    return &it->second;
}

void UserDefault::set(const std::string& key, Value value) {
    load();
    auto it = values_.find(key);
    // Storing an equal value leaves the store clean: setting a counter that is already 5 to 5
    // causes no write at the next flush.
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void UserDefault::load() {
    if (loaded_) return;
    // Set before any work, because the flush() at the end calls load() again and would otherwise
    // recurse without end.
    loaded_ = true;
    std::string path = fixedPath_.empty() ? FileUtils::getInstance().getSettingsPath() + kFileName : fixedPath_;
    // Absolute, so that the file is never looked up among the resources.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If no absolute path can be formed, the path is used as given.
    path_ = ec ? path : absolute.string();
    std::string damaged;
    if (std::optional<ValueMap> values = readFile(path_, damaged)) {
        values_ = std::move(*values);
        return;
    }
    // A damaged file must be moved away before the flush below, which keeps the file it replaces
    // as the backup and would overwrite the good copy with the damaged one. A missing file leaves
    // `damaged` empty and skips this.
    std::string kept = damaged.empty() ? std::string() : FileUtils::moveAside(path_, TimeSource::now());
    std::string backup = path_ + kBackupSuffix;
    std::string backupDamaged;
    std::optional<ValueMap> values = readFile(backup, backupDamaged);
    if (values) {
        values_ = std::move(*values);
        // Written back at once, so that the file stands on its own again.
        dirty_ = true;
    }
    const char* outcome = values ? "its previous copy was read" : "the store starts empty";
    if (!damaged.empty()) {
        log("%s cannot be used (%s)%s%s; %s", path_.c_str(), damaged.c_str(), kept.empty() ? "" : ", kept as ",
            kept.c_str(), outcome);
    } else if (values) {
        log("%s is missing; %s", path_.c_str(), outcome);
    }
    // Needs dirty_ set above, since flush() writes nothing for a clean store.
    if (values) flush();
    // A first start has no file yet; that is not worth a log line.
}

std::optional<ValueMap> UserDefault::readFile(const std::string& path, std::string& damaged) {
    FileUtils::SavedFile file = FileUtils::readSavedFile(path, kMaxFileBytes);
    // `damaged` stays empty here, which is how load() tells a first start from an unusable file.
    if (file.status == FileUtils::ReadStatus::Missing) return std::nullopt;
    if (file.status != FileUtils::ReadStatus::Ok) {
        damaged = file.reason;
        return std::nullopt;
    }
    std::optional<ValueMap> values = PropertyList::parseDict(std::string(file.bytes.begin(), file.bytes.end()), path);
    if (!values) damaged = "not a property list of values";
    return values;
}

}  // namespace engine
