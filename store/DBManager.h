// The game database "databaseName.db" in the writable directory: created and seeded from the resource
// "CSV/MapInfo.csv" at start-up, then single statements for the progress records.
//
// Every statement opens the database, runs and closes it again. Outside text never enters statement
// text: callers pass it as bound values (each bound as text, so stored values and comparisons stay
// text). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Value.h"

struct sqlite3;

class DBManager : public engine::Ref {
public:
    static constexpr const char* kFileName = "databaseName.db";
    static constexpr const char* kSeedFile = "CSV/MapInfo.csv";
    // A copy of the database kept beside it after each star update, so that the stars survive the
    // loss of the database itself.
    static constexpr const char* kCopySuffix = ".bak";
    // The copy being made, beside it (a temporary name start-up cleans away: ".tmp-" and six letters).
    static constexpr const char* kCopyTempSuffix = ".tmp-sqlite";
    static constexpr const char* kCreateMapInfo =
        "create table MapInfo(ID integer primary key autoincrement, MapId, MapType, MapRequire, Score, Star)";

    using Params = std::vector<std::string>;

    // The game's database on the engine's writable path, made on the first call.
    static DBManager& getInstance();
    // Tests: drop the game's instance; the next getInstance() uses the writable path of that moment.
    static void resetInstance();

    // A database in `directory` (with or without the trailing "/").
    explicit DBManager(std::string directory);
    ~DBManager() override;

    bool init() { return true; }

    bool open();
    void close();

    // Runs one statement with `params` bound to its "?" in order. Logs "update data ok!" or
    // "update data failed!"; gives false on failure.
    bool executeUpdate(const std::string& sql, const Params& params = {});
    // Runs one query. The result's element 0 maps each column name to itself; then one map per row,
    // every value as text (NULL as ""). A rejected statement gives one empty map; a database that
    // cannot be opened gives an empty list.
    engine::ValueVector executeQuery(const std::string& sql, const Params& params = {});

    // Appends the CSV file's rows as maps: the header row first (each name mapped to itself), then
    // field j of each row under header name j. Fields beyond the header are left out (and logged).
    // Gives false (logged) when the file is missing or has a syntax error; the rows read before the
    // error are appended all the same.
    bool loadCsvData(const std::string& path, engine::ValueVector& list);

    // Start-up: a database file that is not a sound SQLite database (cut, overwritten, a directory, a
    // link, a FIFO, unreadable) is moved aside under a dated name and rebuilt. Seeds MapInfo when the
    // table is missing or holds no row (logs "create game table"). Then takes back every star count
    // the copy holds above the database's (after a rebuild, or a start that could not take them back
    // before), and leaves the copy up to date.
    void createTable();
    // Brings the copy beside the database up to date (SQLite's online backup into a new file, renamed
    // over the copy once whole). Gives false (logged) when it could not; the previous copy then stays.
    // A copy holding a star count above the database's, or one another program holds locked, is
    // never replaced; one that does not read is kept aside under a dated name before it is.
    bool refreshCopy();
    // SQLite's message for the last statement that failed, or what kept the database from opening.
    const std::string& lastError() const { return lastError_; }
    // What the player should be told about a database that had to be rebuilt, or empty; cleared when
    // taken.
    std::string takeNotice();
    // Creates MapInfo if missing and inserts the seed rows, all in one transaction: either every
    // seed row is in, or nothing changed. Gives false (logged) when it rolled back or when the seed
    // file is missing or damaged (then nothing is touched, and the next start tries again).
    bool createMapInfo();

    const std::string& filePath() const { return path_; }

    // Closes a connection (the deleter of every connection this class opens).
    struct Close {
        void operator()(sqlite3* db) const;
    };

private:
    // MapId and star count of every row in the table's order, each count read as a number ('-1'
    // until the map is first won). Two files whose lists are equal hold the same stars.
    using Stars = std::vector<std::pair<std::string, int>>;
    enum class CopyRead { Absent, InUse, Unreadable, Read };

    // The copy's stars, read on a connection of its own; `why` says what kept them from being read.
    CopyRead readCopyStars(Stars& stars, std::string& why);
    // The database's stars; false (and none) when its table cannot be read.
    bool readStars(Stars& stars);
    // Whether `copy` holds a count above the database's for some map (one the database lacks counts
    // as never won).
    static bool holdsStarsAbove(const Stars& copy, const Stars& ours);
    // Writes the copy's higher counts into the database, all or none.
    bool takeStarsBack(const Stars& copy, const Stars& ours);
    // Start-up: the copy's stars back into the database when it holds more, then the copy brought
    // up to date when it is behind. `rebuilt`: the database was seeded afresh at this start.
    void settleCopy(bool rebuilt);
    bool keepCopy(const std::string& why);

    bool mapInfoHasRows();
    // Why the file at `path` is not a usable database, or empty when it is one (or is absent).
    std::string checkDatabaseFile(const std::string& path);
    void moveDamagedAside(const std::string& reason);
    std::string copyPath() const { return path_ + kCopySuffix; }
    // Writes the open database into `copy` (SQLite's online backup); false with `error` when not.
    bool backupInto(const std::string& copy, std::string& error);
    // Removes `path` and its journal when there; false with `error` when one stays.
    static bool removeStale(const std::string& path, std::string& error);

    std::string path_;
    std::string lastError_;
    std::string notice_;
    std::unique_ptr<sqlite3, Close> connection_;  // present only while a statement runs
};
