// Cross-promotion: the promotion records kept in "saveQC.plist" in the writable directory, a random
// pick for the home scene, the once-a-day mark of the remote refresh, and the quit popup. The popup
// itself is UI: the game hands in its builder at start (QuitPopup::install), so this service needs none.
//
// A record's picture name comes from a file the gateway fills, so it is used only when it is a picture
// name (isPictureName: a plain file name ending in a picture extension, never one of the game's own
// files or a name starting like one); any other name is logged and treated as a picture that is not
// there, and no file outside the writable directory is ever read, shown or deleted through it.
//
// The writable directory also holds the player's record and database, and may be a folder of the
// player's own (--data-dir). So the game keeps the list of the pictures it wrote itself (the
// engine's key-value store, kDownloadedKey): a record is saved to "saveQC.plist" only when its picture
// is on that list, and an old picture is deleted only when it is. A planted or edited "saveQC.plist"
// therefore cannot make the game delete anything it did not download.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/UserDefault.h"
#include "online/PromoObject.h"

namespace nubo {

class PromoSystem {
public:
    // The instance the game uses; the first call loads the records.
    static PromoSystem* system();

    explicit PromoSystem(engine::UserDefault& store) : store_(store) {}
    virtual ~PromoSystem() = default;

    // Loads writable directory + "saveQC.plist" when it exists.
    void initPromoSystem();
    // Appends the records of a property list file under the next indexes; a file larger than
    // kMaxFileBytes, a link or anything but a regular file is logged and holds none.
    void loaddata(const std::string& path);
    // Drops every record and loads the file again (the writable directory may have moved).
    void reload();

    // A random record (lrand48), or nullptr when there are none.
    PromoObject* getRandomAds() const;
    const std::map<int, engine::RefPtr<PromoObject>>& getPromotions() const { return promotions_; }

    static int64_t getCurrentTime();
    int64_t getLastTimeUpdate();
    void saveLastTimeUpdate(int64_t seconds);

    // Replaces the records and the file, then deletes the old pictures no new record names. Only records
    // whose picture the game downloaded are kept (the others are logged and left out), and only
    // downloaded pictures are deleted (and forgotten).
    void saveToWritePaths(const std::vector<engine::RefPtr<PromoObject>>& records, const std::string& fileName);

    // Builds the quit popup (QuitPopup::create: quit, rate and close buttons, and a random record's
    // picture as a button to its store link) through the builder handed in; the caller adds it.
    // nullptr (logged) while no builder is set.
    using QuitPopupBuilder = std::function<engine::RefPtr<engine::Layer>(PromoSystem&, engine::MenuItem::Callback close)>;
    void setQuitPopupBuilder(QuitPopupBuilder builder) { quitPopupBuilder_ = std::move(builder); }
    engine::RefPtr<engine::Layer> creatQuitPopup(float unused, engine::MenuItem::Callback close);
    engine::Layer* getQuitPopup() const { return quitPopup.get(); }

    // At most 255 bytes; no "/", "\", "?" or "#"; not "", "." or ".."; no control characters.
    static bool isPlainFileName(const std::string& name);
    // A plain file name ending in ".png", ".jpg", ".jpeg", ".gif" or ".webp" (any case) that neither
    // equals nor starts like a file the game keeps in the writable directory (kKeptNames, compared
    // without case): so never the record, the database, their ".bak", ".tmp-" and ".damaged-" forms.
    static bool isPictureName(const std::string& name);
    // Writable directory + the record's picture name; empty (logged) when it is not a picture name.
    static std::string picturePath(const PromoObject& record);
    // The record's picture is usable: a picture name and the file exists.
    static bool hasPicture(const PromoObject& record);

    // The game wrote `name` (a picture name) as a picture it downloaded; flushed at once.
    void noteDownloaded(const std::string& name);
    // Whether `name` is on the list of pictures the game downloaded.
    bool isDownloaded(const std::string& name);

    // The files the game keeps in the writable directory, by the start of their names.
    static constexpr const char* kKeptNames[] = {
        "UserData.zqd",      "databaseName.db",   "saveQC.plist", "UserDefault.plist",
        "host-services.log", "window-settings.txt",
    };

    static constexpr const char* kFileName = "saveQC.plist";
    // At most kMaxEntries records of bounded texts: a larger file is not one the game wrote.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    static constexpr const char* kLastUpdateKey = "LAST_UPDATE_PROMOTE";
    // The pictures the game downloaded, each name followed by "/" (a character no plain name holds).
    static constexpr const char* kDownloadedKey = "PROMO_DOWNLOADED_PICTURES";

private:
    std::vector<std::string> downloaded();
    void setDownloaded(const std::vector<std::string>& names);
    // Deletes an old picture the game downloaded and forgets it.
    void removeDownloaded(const std::string& name, std::vector<std::string>& list);

    engine::UserDefault& store_;
    std::map<int, engine::RefPtr<PromoObject>> promotions_;
    engine::WeakRef<engine::Layer> quitPopup;
    QuitPopupBuilder quitPopupBuilder_;
};

}  // namespace nubo
