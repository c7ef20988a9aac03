// The promotion records' file, the once-a-day mark and the hand-over to the quit popup's builder.
#include "online/PromoSystem.h"

#include <cerrno>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/TimeSource.h"

namespace nubo {

namespace {

const char* const kKeys[] = {"gamename", "promo_link", "promo_img", "des", "md5"};

std::string* fieldFor(PromoObject& record, const std::string& key) {
    if (key == "gamename") return &record.gamename;
    if (key == "promo_link") return &record.promoLink;
    if (key == "promo_img") return &record.promoImg;
    if (key == "des") return &record.des;
    if (key == "md5") return &record.md5;
    return nullptr;
}

engine::ValueMap toDict(PromoObject& record) {
    engine::ValueMap dict;
    for (const char* key : kKeys) dict.emplace(key, *fieldFor(record, key));
    return dict;
}

bool isRegularFile(const std::string& path) {
    // FileUtils' existence test takes absolute paths as they are.
    return !path.empty() && engine::FileUtils::getInstance().isFileExist(path);
}

}  // namespace

PromoSystem* PromoSystem::system() {
    static PromoSystem* instance = [] {
        auto* p = new PromoSystem(engine::UserDefault::getInstance());
        p->initPromoSystem();
        return p;
    }();
    return instance;
}

void PromoSystem::initPromoSystem() {
    std::string path = engine::FileUtils::getInstance().getWritablePath() + kFileName;
    if (isRegularFile(path)) loaddata(path);
}

void PromoSystem::reload() {
    promotions_.clear();
    initPromoSystem();
}

void PromoSystem::loaddata(const std::string& path) {
    engine::ValueMap root = engine::PropertyList::readDictFromFile(path);
    auto data = root.find("data");
    if (data == root.end()) return;
    const engine::ValueMap& inner = data->second.asValueMap();
    auto objects = inner.find("Object");
    if (objects == inner.end()) return;
    int next = promotions_.empty() ? 0 : promotions_.rbegin()->first + 1;
    for (const engine::Value& entry : objects->second.asValueVector()) {
        if (entry.getType() != engine::Value::Type::Map) continue;
        auto record = PromoObject::create();
        for (const auto& [key, value] : entry.asValueMap()) {
            if (std::string* field = fieldFor(*record, key)) *field = value.asString();
        }
        promotions_[next++] = record;
    }
}

PromoObject* PromoSystem::getRandomAds() const {
    if (promotions_.empty()) return nullptr;
    auto it = promotions_.find(static_cast<int>(lrand48() % static_cast<long>(promotions_.size())));
    return it == promotions_.end() ? nullptr : it->second.get();
}

int64_t PromoSystem::getCurrentTime() { return engine::TimeSource::now(); }

int64_t PromoSystem::getLastTimeUpdate() {
    std::string text = store_.getStringForKey(kLastUpdateKey, "");
    if (text.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return 0;
    return v;
}

void PromoSystem::saveLastTimeUpdate(int64_t seconds) {
    store_.setStringForKey(kLastUpdateKey, std::to_string(seconds));
    store_.flush();
}

void PromoSystem::saveToWritePaths(const std::vector<engine::RefPtr<PromoObject>>& records,
                                   const std::string& fileName) {
    if (!isPlainFileName(fileName)) {
        engine::log("promotion file name skipped: not a plain file name");
        return;
    }
    const std::string dir = engine::FileUtils::getInstance().getWritablePath();
    // On a first run there is no earlier file: nothing failed, so that is no warning.
    if (engine::FileUtils::removeFile(dir + fileName))
        engine::logDebug("File successfully deleted plist in promosysytem");
    else if (errno == ENOENT)
        engine::logDebug("Error deleting file plist in promosysytem");
    else
        engine::log("Error deleting file plist in promosysytem");

    std::vector<std::string> oldPictures;
    for (const auto& [index, record] : promotions_) oldPictures.push_back(record->promoImg);
    promotions_.clear();

    engine::ValueVector array;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        array.emplace_back(toDict(*records[i]));
        promotions_[static_cast<int>(i)] = records[i];
    }
    engine::ValueMap data;
    data.emplace("Object", std::move(array));
    engine::ValueMap root;
    root.emplace("data", std::move(data));
    if (!engine::PropertyList::writeDictToFile(root, dir + fileName))
        engine::log("promotion records not saved to %s", fileName.c_str());

    std::erase_if(oldPictures, [&](const std::string& name) {
        for (const auto& [index, record] : promotions_)
            if (record->promoImg == name) return true;
        return false;
    });
    for (auto it = oldPictures.rbegin(); it != oldPictures.rend(); ++it) {
        if (!isPlainFileName(*it)) {
            engine::log("promotion picture name skipped: not a plain file name");
            continue;
        }
        if (engine::FileUtils::removeFile(dir + *it))
            engine::logDebug("File successfully deleted %s", it->c_str());
        else
            engine::log("Error deleting file %s ", it->c_str());
    }
}

engine::RefPtr<engine::Layer> PromoSystem::creatQuitPopup(float, engine::MenuItem::Callback close) {
    if (!quitPopupBuilder_) {
        engine::log("quit popup: no builder set");
        return nullptr;
    }
    auto popup = quitPopupBuilder_(*this, std::move(close));
    quitPopup = popup.get();
    return popup;
}

bool PromoSystem::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name) {
        // "?" and "#" would end the path part of the picture's address.
        if (c == '/' || c == '\\' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::string PromoSystem::picturePath(const PromoObject& record) {
    if (!isPlainFileName(record.promoImg)) {
        engine::log("promotion picture name skipped: not a plain file name");
        return {};
    }
    return engine::FileUtils::getInstance().getWritablePath() + record.promoImg;
}

bool PromoSystem::hasPicture(const PromoObject& record) { return isRegularFile(picturePath(record)); }

}  // namespace nubo
