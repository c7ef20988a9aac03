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

    // The record key holding star counts that did not reach the database yet ("MapId:stars,...").
    static constexpr const char* kPendingKey = "map-stars-pending";

    // Loads the map records, writes the star counts still pending from an earlier run, and shows every
    // level below the record's normal-mode level as won (one star when its count was lost); gives true.
    bool init();
    // Appends one record per MapInfo row (the list is not cleared: it is loaded once).
    void loadMapInfo();
    // The sum of the positive star counts stored in MapInfo, read from the database each time (held
    // at the int range, whatever an edited database holds).
    int getToltalStar();
    // Raises the stars of `level` (1-based) in memory and in the database when `stars` is not below
    // the stored count. A level outside the list is logged and changes nothing. A write that fails is
    // logged with SQLite's reason and kept in the player record, to be written at the next star
    // update, record save or start.
    void updateMapStar(int level, int stars);
    // Puts the stars of `level` among the pending star counts in the record (memory only: the
    // caller's next save keeps them), so that they reach the database even when the process dies
    // before updateMapStar. A level outside the list is logged and changes nothing.
    void keepStarsToWrite(int level, int stars);
    // Writes the pending star counts; gives true when none is left.
    bool retryPendingStars();
    // The game's instance, when it was made: its pending star counts are written (record saves).
    static void retryPendingStarsOfGame();
    // Levels 1 to reachedLevel - 1 were won: any of them still unplayed in the records gets one star.
    void keepReachedLevelsWon(int reachedLevel);
    // The other way round: a level with stars was won, so a record that fell back to an older save
    // (or started afresh) reaches at least the level after the last one won. Saves the record when
    // it raised it.
    void keepRecordPastLevelsWon();
    // Whether a map record shows at least one star.
    static bool isWon(const engine::Value& entry);

    // Element k is the map with ID k + 1, that is level k + 1. Keys: "ID", "MapId", "MapType",
    // "MapRequire", "Score", "Star".
    const engine::ValueVector& mapInfoList() const { return mapInfoList_; }

private:
    bool writeStar(const std::string& mapId, int stars);
    void raiseInList(const std::string& mapId, int stars);
    void keepPending(const std::string& mapId, int stars);
    static void addPending(const std::string& mapId, int stars);

    engine::RefPtr<DBManager> database_;
    engine::ValueVector mapInfoList_;
};
