// Cross-promotion: the promotion records kept in "saveQC.plist" in the writable directory, a random
// pick for the home scene, the once-a-day mark of the remote refresh, and the quit popup. The popup
// itself is UI: the game hands in its builder at start (QuitPopup::install), so this service needs none.
//
// A record's picture name comes from a file the gateway fills, so it is used only when it is a plain
// file name (isPlainFileName); any other name is logged and treated as a picture that is not there,
// and no file outside the writable directory is ever read, shown or deleted through it.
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
    // Appends the records of a property list file under the next indexes.
    void loaddata(const std::string& path);
    // Drops every record and loads the file again (the writable directory may have moved).
    void reload();

    // A random record (lrand48), or nullptr when there are none.
    PromoObject* getRandomAds() const;
    const std::map<int, engine::RefPtr<PromoObject>>& getPromotions() const { return promotions_; }

    static int64_t getCurrentTime();
    int64_t getLastTimeUpdate();
    void saveLastTimeUpdate(int64_t seconds);

    // Replaces the records and the file, then deletes the old pictures no new record names.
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
    // Writable directory + the record's picture name; empty (logged) when the name is not plain.
    static std::string picturePath(const PromoObject& record);
    // The record's picture is usable: a plain name and the file exists.
    static bool hasPicture(const PromoObject& record);

    static constexpr const char* kFileName = "saveQC.plist";
    static constexpr const char* kLastUpdateKey = "LAST_UPDATE_PROMOTE";

private:
    engine::UserDefault& store_;
    std::map<int, engine::RefPtr<PromoObject>> promotions_;
    engine::WeakRef<engine::Layer> quitPopup;
    QuitPopupBuilder quitPopupBuilder_;
};

}  // namespace nubo
