// The promotion records' file, the once-a-day mark and the hand-over to the quit popup's builder.
#include "online/PromoSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "host/ServicesLog.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"

namespace nubo {

namespace {

// Keeps promotion records in memory under consecutive numbers, loads them from a property list and
// replaces that file after an update. A second list, in the user defaults, names the pictures the
// game itself downloaded; overwriting, recording and deleting pictures depend on it. A picture
// therefore has to be noted there before its record is saved. Names from outside pass the
// file-name tests before they become paths.
const char* const kKeys[] = {"gamename", "promo_link", "promo_img", "des", "md5"};

// Gives the address of the field inside the record, so loading and saving share one mapping. An
// unknown key gives nullptr, which loaddata skips.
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
    // The pointer is used unchecked: a key added to kKeys needs its branch in fieldFor as well.
    for (const char* key : kKeys) dict.emplace(key, *fieldFor(record, key));
    return dict;
}

// The kept names are spelled out in the header for its readers; they must stay those of the files.
constexpr bool keptNamesMatchTheFiles() {
    using std::string_view;
    return string_view(PromoSystem::kKeptNames[0]) == DataEncrypt::kFileName &&
           string_view(PromoSystem::kKeptNames[1]) == DBManager::kFileName &&
           string_view(PromoSystem::kKeptNames[2]) == PromoSystem::kFileName &&
           string_view(PromoSystem::kKeptNames[3]) == engine::UserDefault::kFileName &&
           string_view(PromoSystem::kKeptNames[4]) == ServicesLog::FILE_NAME;
}
// Renaming one of these files without changing the kept names stops the build here.
static_assert(keptNamesMatchTheFiles());

// Changes ASCII letters alone, whatever the locale; bytes of other characters stay as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

bool endsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    // For "Cat.PNG" and ".png", the last four characters ".PNG" are compared and match.
    return startsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool isRegularFile(const std::string& path) {
    // FileUtils' existence test takes absolute paths as they are.
    return !path.empty() && engine::FileUtils::getInstance().isFileExist(path);
}

}  // namespace

PromoSystem* PromoSystem::system() {
    // The initialiser runs once, so the saved records are loaded before the first caller gets the
    // instance. It is not deleted.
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
    // Without this the file's records would be added after those in memory, since loaddata
    // appends.
    promotions_.clear();
    initPromoSystem();
}

void PromoSystem::loaddata(const std::string& path) {
    // Read as the other saved files are: no link followed, a regular file only, and small.
    engine::FileUtils::SavedFile file = engine::FileUtils::readSavedFile(path, kMaxFileBytes);
    if (file.status != engine::FileUtils::ReadStatus::Ok) {
        engine::log("promotion records not read from %s: %s", path.c_str(), file.reason.c_str());
        return;
    }
    engine::ValueMap root = engine::PropertyList::readDict(std::string(file.bytes.begin(), file.bytes.end()));
    auto data = root.find("data");
    if (data == root.end()) return;
    const engine::ValueMap& inner = data->second.asValueMap();
    auto objects = inner.find("Object");
    if (objects == inner.end()) return;
    // Numbering continues after the highest key: 0 when empty, 5 when the keys are 0 to 4.
    int next = promotions_.empty() ? 0 : promotions_.rbegin()->first + 1;
    for (const engine::Value& entry : objects->second.asValueVector()) {
        // An entry that is not a map uses up no number, so the keys stay without gaps.
        if (entry.getType() != engine::Value::Type::Map) continue;
        auto record = PromoObject::create();
        for (const auto& [key, value] : entry.asValueMap()) {
            // Keys missing from the file leave their fields empty.
            if (std::string* field = fieldFor(*record, key)) *field = value.asString();
        }
        promotions_[next++] = record;
    }
}

PromoObject* PromoSystem::getRandomAds() const {
    if (promotions_.empty()) return nullptr;
    // Picks a number from 0 to size - 1 and looks it up as a key, which relies on the keys being
    // consecutive from 0.
    auto it = promotions_.find(static_cast<int>(lrand48() % static_cast<long>(promotions_.size())));
    return it == promotions_.end() ? nullptr : it->second.get();
}

int64_t PromoSystem::getCurrentTime() { return engine::TimeSource::now(); }

int64_t PromoSystem::getLastTimeUpdate() {
    std::string text = store_.getStringForKey(kLastUpdateKey, "");
    if (text.empty()) return 0;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not reset it on success, so an old error has
    // to be cleared first.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number: "123x" or an overflowing value gives 0, the same as no
    // mark, and so makes an update due.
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

    // Taken before the map is cleared; these names are needed below to find the pictures no longer
    // used.
    std::vector<std::string> oldPictures;
    for (const auto& [index, record] : promotions_) oldPictures.push_back(record->promoImg);
    promotions_.clear();

    std::vector<std::string> ours = downloaded();
    // Looks at ours by reference, so a name that removeDownloaded takes out stops being ours at
    // once. If two old records shared a picture, it is deleted once.
    auto isOurs = [&](const std::string& name) {
        return isPictureName(name) && std::find(ours.begin(), ours.end(), name) != ours.end();
    };
    engine::ValueVector array;
    for (const auto& record : records) {
        if (!record) continue;
        if (!isOurs(record->promoImg)) {
            engine::log("promotion record left out: its picture was not downloaded by the game");
            continue;
        }
        array.emplace_back(toDict(*record));
        // The current size is the next key: if the second of three records is left out, the others
        // get 0 and 1, as getRandomAds needs.
        promotions_[static_cast<int>(promotions_.size())] = record;
    }
    engine::ValueMap data;
    data.emplace("Object", std::move(array));
    engine::ValueMap root;
    root.emplace("data", std::move(data));
    if (!engine::PropertyList::writeDictToFile(root, dir + fileName))
        engine::log("promotion records not saved to %s", fileName.c_str());

    // Drops the names that a new record still uses; what remains is up for deletion.
    std::erase_if(oldPictures, [&](const std::string& name) {
        for (const auto& [index, record] : promotions_)
            if (record->promoImg == name) return true;
        return false;
    });
    for (auto it = oldPictures.rbegin(); it != oldPictures.rend(); ++it) {
        if (!isOurs(*it)) {
            // Named by a file the game did not write this way: it may be any file of the folder.
            engine::log("promotion picture not deleted: the game did not download it");
            continue;
        }
        // Changes the local list; setDownloaded below stores the result once for all removals.
        removeDownloaded(*it, ours);
    }
    setDownloaded(ours);
}

void PromoSystem::removeDownloaded(const std::string& name, std::vector<std::string>& list) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + name;
    if (engine::FileUtils::removeFile(path)) {
        engine::logDebug("File successfully deleted %s", name.c_str());
    } else {
        engine::log("Error deleting file %s ", name.c_str());
        if (errno != ENOENT) return;  // still there: still ours
    }
    std::erase(list, name);
}

std::vector<std::string> PromoSystem::downloaded() {
    std::vector<std::string> names;
    const std::string text = store_.getStringForKey(kDownloadedKey, "");
    size_t from = 0;
    // Each name ends with a slash, which a picture name cannot contain. "a.png/b.jpg/" gives two
    // names; a last piece without its slash is ignored, as are repeated names and ones that fail
    // the picture test.
    for (size_t slash; (slash = text.find('/', from)) != std::string::npos; from = slash + 1) {
        std::string name = text.substr(from, slash - from);
        if (isPictureName(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

void PromoSystem::setDownloaded(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "/";
    // An unchanged list is not written again, which saves a flush.
    if (text == store_.getStringForKey(kDownloadedKey, "")) return;
    store_.setStringForKey(kDownloadedKey, text);
    store_.flush();
}

void PromoSystem::noteDownloaded(const std::string& name) {
    if (!isPictureName(name)) return;
    std::vector<std::string> names = downloaded();
    // Downloading a picture again leaves the list as it is.
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
    setDownloaded(names);
}

bool PromoSystem::isDownloaded(const std::string& name) {
    std::vector<std::string> names = downloaded();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The float is not used. Without a builder the result is null, so the caller has to check it.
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
    // 255 bytes are allowed, 256 are not. "." and ".." would name directories.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    // Read as unsigned: with a signed char, the bytes of non-ASCII characters would be negative
    // and fail the test against 0x20.
    for (unsigned char c : name) {
        // "?" and "#" would end the path part of the picture's address.
        if (c == '/' || c == '\\' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool PromoSystem::isPictureName(const std::string& name) {
    if (!isPlainFileName(name)) return false;
    // Compares beginnings, not whole names, so a kept name followed by ".png" is refused too, in
    // any mix of upper and lower case.
    for (std::string_view kept : kKeptNames)
        if (startsWithNoCase(name, kept)) return false;
    for (std::string_view extension : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
        if (name.size() > extension.size() && endsWithNoCase(name, extension)) return true;
    return false;
}

// Tests the name again, because records loaded from the file have not been through the manifest's
// checks. A refused name gives an empty path.
std::string PromoSystem::picturePath(const PromoObject& record) {
    if (!isPictureName(record.promoImg)) {
        engine::log("promotion picture name skipped: not a picture name");
        return {};
    }
    return engine::FileUtils::getInstance().getWritablePath() + record.promoImg;
}

// An empty path from picturePath counts as no picture, since isRegularFile refuses it before
// asking the file system.
bool PromoSystem::hasPicture(const PromoObject& record) { return isRegularFile(picturePath(record)); }

}  // namespace nubo
