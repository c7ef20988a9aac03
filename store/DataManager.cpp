// The map records and their star counts.
#include "store/DataManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>

#include "engine/Log.h"
#include "store/DataEncrypt.h"
#include "store/NumberText.h"
#include "store/PlayMode.h"
#include "store/UserData.h"

using engine::Value;
using engine::ValueMap;

namespace {
// Keeps three holders of star counts in step: the map list in memory, the MapInfo table, and a
// text of counts in the player record that still wait for the table. init() loads the list first,
// since everything after it works on that list, then writes the waiting counts and squares the
// list with the record's reached level. A new count goes into the list, then to the table; when
// that write fails it joins the waiting text, which a later retry empties.
engine::RefPtr<DataManager>& instanceSlot() {
    static engine::RefPtr<DataManager> instance;
    return instance;
}

// "MapId:stars,..." as kept in the record; the highest count per map wins.
std::map<std::string, int> readPending() {
    std::map<std::string, int> pending;
    const char* text = DataEncrypt::share().getCStringForKey(DataManager::kPendingKey);
    std::stringstream items(text ? text : "");
    std::string item;
    while (std::getline(items, item, ',')) {
        // Splitting at the last colon lets a map id hold colons itself: "a:b:3" gives map "a:b"
        // with 3 stars. An item with no colon or no id is dropped.
        size_t colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0) continue;
        int stars = NumberText::toInt(item.substr(colon + 1));
        auto [it, added] = pending.emplace(item.substr(0, colon), stars);
        if (!added) it->second = std::max(it->second, stars);
    }
    return pending;
}

// Changes the store's memory only, so the caller decides when to save. An empty map writes an
// empty text, which clears the earlier list.
void writePending(const std::map<std::string, int>& pending) {
    std::string text;
    for (const auto& [mapId, stars] : pending) {
        if (!text.empty()) text += ',';
        text += mapId + ":" + NumberText::fromInt(stars);
    }
    DataEncrypt::share().setStringForKey(DataManager::kPendingKey, text);
}
}  // namespace

DataManager& DataManager::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        // The slot is filled before init() runs, so a call for the instance from within init()
        // gets this one instead of building a second.
        instance = engine::makeRef<DataManager>(engine::RefPtr<DBManager>(&DBManager::getInstance()));
        instance->init();
    }
    return *instance;
}

void DataManager::resetInstance() { instanceSlot().reset(); }

DataManager::DataManager(engine::RefPtr<DBManager> database) : database_(std::move(database)) {}

bool DataManager::init() {
    loadMapInfo();
    // Saved only when nothing is left. After a partial retry the file may still list counts
    // already written; writing them again does no harm, because writeStar() never lowers a count.
    if (!readPending().empty() && retryPendingStars()) DataEncrypt::share().save();
    keepReachedLevelsWon(UserData::getLevel(nubo::kNormalMode));
    keepRecordPastLevelsWon();
    return true;
}

void DataManager::retryPendingStarsOfGame() {
    // Looks into the slot rather than calling getInstance(), so a record save never loads the map
    // records by itself.
    if (auto& instance = instanceSlot()) instance->retryPendingStars();
}

bool DataManager::retryPendingStars() {
    std::map<std::string, int> pending = readPending();
    if (pending.empty()) return true;
    for (auto it = pending.begin(); it != pending.end();) {
        if (writeStar(it->first, it->second)) {
            engine::log("the star count %d of map %s reached the database", it->second, it->first.c_str());
            raiseInList(it->first, it->second);
            // erase() gives the next element, so only the failing branch advances the iterator.
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    writePending(pending);
    if (pending.empty()) database_->refreshCopy();
    return pending.empty();
}

// A missing "Star", "0" and the seeded "-1" all count as not won.
bool DataManager::isWon(const Value& entry) {
    const ValueMap& record = entry.asValueMap();
    auto star = record.find("Star");
    return star != record.end() && NumberText::toInt(star->second.asString()) >= 1;
}

void DataManager::keepReachedLevelsWon(int reachedLevel) {
    // The reached level itself need not be won: reaching level 5 checks levels 1 to 4, and
    // reaching level 1 checks none. The list size bounds the loop when the record names a level
    // beyond the maps.
    int last = std::min(reachedLevel - 1, static_cast<int>(mapInfoList_.size()));
    bool written = false;
    for (int level = 1; level <= last; ++level) {
        Value& entry = mapInfoList_[static_cast<size_t>(level - 1)];
        if (isWon(entry)) continue;
        engine::log("level %d is below the reached level %d but shows no star; it keeps one", level, reachedLevel);
        ValueMap& record = entry.asValueMap();
        // Set in the list before the write, so the level shows as won in this run even if the
        // database refuses it.
        record["Star"] = Value(1);
        if (writeStar(record["MapId"].asString(), 1)) {
            written = true;
        } else {
            keepPending(record["MapId"].asString(), 1);
        }
    }
    if (written) database_->refreshCopy();  // once for all the levels given back
}

void DataManager::keepRecordPastLevelsWon() {
    int lastWon = 0;
    for (size_t i = 0; i < mapInfoList_.size(); ++i) {
        if (isWon(mapInfoList_[i])) lastWon = static_cast<int>(i) + 1;
    }
    // Stars on level 7 of 160 make the record reach 8; stars on level 160 leave it at 160, as
    // there is no level after it. Gaps below the last won level do not matter here.
    const int reached = std::min(lastWon + 1, static_cast<int>(mapInfoList_.size()));
    const int level = UserData::getLevel(nubo::kNormalMode);
    if (level >= reached) return;
    engine::log("the record reached level %d but level %d shows stars; it now reaches level %d", level, lastWon,
                reached);
    UserData::setLevel(reached, nubo::kNormalMode);
    DataEncrypt::share().save();
}

void DataManager::raiseInList(const std::string& mapId, int stars) {
    for (Value& entry : mapInfoList_) {
        ValueMap& record = entry.asValueMap();
        if (record["MapId"].asString() != mapId) continue;
        if (NumberText::toInt(record["Star"].asString()) < stars) record["Star"] = Value(stars);
    }
}

// Only raises: a count already higher in the database stays.
bool DataManager::writeStar(const std::string& mapId, int stars) {
    // The casts compare counts as numbers; as text, "10" would sort below "9" and be overwritten
    // by it.
    return database_->executeUpdate(
        "update MapInfo set Star=? where MapId=? and (Star = '-1' or cast(Star as integer) <= cast(? as integer));",
        {NumberText::fromInt(stars), mapId, NumberText::fromInt(stars)});
}

void DataManager::keepPending(const std::string& mapId, int stars) {
    engine::log("the star count %d of map %s was not saved (%s); it is kept and written later", stars,
                mapId.c_str(), database_->lastError().c_str());
    addPending(mapId, stars);
    // Saves through the store directly: UserData::save() would first retry the very counts that
    // have just failed.
    DataEncrypt::share().save();
}

void DataManager::addPending(const std::string& mapId, int stars) {
    std::map<std::string, int> pending = readPending();
    auto [it, added] = pending.emplace(mapId, stars);
    // A lower count never replaces a waiting one: with 3 pending, adding 2 leaves 3.
    if (!added) it->second = std::max(it->second, stars);
    writePending(pending);
}

void DataManager::keepStarsToWrite(int level, int stars) {
    if (level < 1 || static_cast<size_t>(level) > mapInfoList_.size()) {
        engine::log("keepStarsToWrite: level %d is not one of the %zu maps", level, mapInfoList_.size());
        return;
    }
    addPending(mapInfoList_[static_cast<size_t>(level - 1)].asValueMap()["MapId"].asString(), stars);
}

void DataManager::loadMapInfo() {
    // Every value of a query row is already text: the rows are taken as they are.
    engine::ValueVector rows = database_->executeQuery("select * from MapInfo");
    // Starts at 1, as the first element of a result is not taken as a record. Row order becomes
    // level order: rows[1] lands in element 0, which is level 1.
    for (size_t i = 1; i < rows.size(); ++i) mapInfoList_.emplace_back(std::move(rows[i]));
}

int DataManager::getToltalStar() {
    engine::ValueVector rows = database_->executeQuery("select Star from MapInfo where Star > '0'");
    // Summed in 64 bits, so the total can pass the int range before it is cut back to it.
    int64_t total = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const ValueMap& row = rows[i].asValueMap();
        auto it = row.find("Star");
        if (it != row.end()) total += NumberText::toInt(it->second.asString());
    }
    return static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
}

void DataManager::updateMapStar(int level, int stars) {
    if (level < 1 || static_cast<size_t>(level) > mapInfoList_.size()) {
        engine::log("updateMapStar: level %d is not one of the %zu maps", level, mapInfoList_.size());
        return;
    }
    ValueMap& record = mapInfoList_[static_cast<size_t>(level - 1)].asValueMap();
    int current = NumberText::toInt(record["Star"].asString());
    // An equal count goes on and is written again. A seeded "-1" is below 0, so even a result of 0
    // stars replaces it.
    if (stars < current) return;
    record["Star"] = Value(stars);
    // Older waiting counts go first. If any of them fails, this update is not tried and the new
    // count joins them.
    if (!retryPendingStars() || !database_->executeUpdate("update MapInfo set Star=? where MapId=?;",
                                                          {NumberText::fromInt(stars), record["MapId"].asString()})) {
        keepPending(record["MapId"].asString(), stars);
        return;
    }
    database_->refreshCopy();
}
