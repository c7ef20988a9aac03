// The engine's key-value store on a property list.
#include "engine/UserDefault.h"

#include <filesystem>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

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
    if (!PropertyList::writeDictToFile(values_, path_)) {
        log("key-value store: changes not saved to %s", path_.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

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

void UserDefault::setFilePath(std::string filePath) {
    fixedPath_ = std::move(filePath);
    reset();
}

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
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    std::string path = fixedPath_.empty() ? FileUtils::getInstance().getWritablePath() + kFileName : fixedPath_;
    // Absolute, so that the file is never looked up among the resources.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    path_ = ec ? path : absolute.string();
    // A first start has no file yet; that is not worth a log line.
    if (std::filesystem::exists(path_, ec)) values_ = PropertyList::readDictFromFile(path_);
}

}  // namespace engine
