// The map records and their star counts.
#include "store/DataManager.h"

#include "engine/Log.h"
#include "store/NumberText.h"

using engine::Value;
using engine::ValueMap;

namespace {
engine::RefPtr<DataManager>& instanceSlot() {
    static engine::RefPtr<DataManager> instance;
    return instance;
}
}  // namespace

DataManager& DataManager::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance = engine::makeRef<DataManager>(engine::RefPtr<DBManager>(&DBManager::getInstance()));
        instance->init();
    }
    return *instance;
}

void DataManager::resetInstance() { instanceSlot().reset(); }

DataManager::DataManager(engine::RefPtr<DBManager> database) : database_(std::move(database)) {}

bool DataManager::init() {
    loadMapInfo();
    return true;
}

void DataManager::loadMapInfo() {
    engine::ValueVector rows = database_->executeQuery("select * from MapInfo");
    for (size_t i = 1; i < rows.size(); ++i) {
        ValueMap record;
        for (const auto& [column, value] : rows[i].asValueMap()) record[column] = Value(value.asString());
        mapInfoList_.emplace_back(std::move(record));
    }
}

int DataManager::getToltalStar() {
    engine::ValueVector rows = database_->executeQuery("select Star from MapInfo where Star > '0'");
    int total = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const ValueMap& row = rows[i].asValueMap();
        auto it = row.find("Star");
        if (it != row.end()) total += NumberText::toInt(it->second.asString());
    }
    return total;
}

void DataManager::updateMapStar(int level, int stars) {
    if (level < 1 || static_cast<size_t>(level) > mapInfoList_.size()) {
        engine::log("updateMapStar: level %d is not one of the %zu maps", level, mapInfoList_.size());
        return;
    }
    ValueMap& record = mapInfoList_[static_cast<size_t>(level - 1)].asValueMap();
    int current = NumberText::toInt(record["Star"].asString());
    if (stars < current) return;
    record["Star"] = Value(stars);
    database_->executeUpdate("update MapInfo set Star=? where MapId=?;",
                             {NumberText::fromInt(stars), record["MapId"].asString()});
}
