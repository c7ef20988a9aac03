// Normal mode's progress: the map records of the world map (one per MapInfo row) with each map's best
// star count, loaded once from the game database and kept equal with it.
//
// Main thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Value.h"
#include "store/DBManager.h"

class DataManager : public engine::Ref {
public:
    // The game's records over DBManager::getInstance(), loaded on the first call.
    static DataManager& getInstance();
    // Tests: drop the game's instance (reset DBManager's too when the writable path changed).
    static void resetInstance();

    explicit DataManager(engine::RefPtr<DBManager> database);

    // Loads the map records; gives true.
    bool init();
    // Appends one record per MapInfo row (the list is not cleared: it is loaded once).
    void loadMapInfo();
    // The sum of the positive star counts stored in MapInfo, read from the database each time.
    int getToltalStar();
    // Raises the stars of `level` (1-based) in memory and in the database when `stars` is not below
    // the stored count. A level outside the list is logged and changes nothing.
    void updateMapStar(int level, int stars);

    // Element k is the map with ID k + 1, that is level k + 1. Keys: "ID", "MapId", "MapType",
    // "MapRequire", "Score", "Star".
    const engine::ValueVector& mapInfoList() const { return mapInfoList_; }

private:
    engine::RefPtr<DBManager> database_;
    engine::ValueVector mapInfoList_;
};
