// The game database: first and later starts, interrupted seeding, bound values and the query form.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "StoreTestEnv.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Map types run from 1 to 8 and start again: map 8 gets 7 % 8 + 1 = 8 and map 9 gets 8 % 8 + 1 =
// 1. The requirement is ten times the map number.
std::string seedCsv(int maps) {
    std::string text = "MapId,MapType,MapRequire\r\n";
    for (int i = 1; i <= maps; ++i) {
        text += std::to_string(i) + "," + std::to_string((i - 1) % 8 + 1) + "," + std::to_string(i * 10) + "\r\n";
    }
    return text;
}

// Runs SQL on the file directly, as a tool outside the game would.
void runRaw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs every statement in the string, so a table and a trigger can be made in one
    // call. SQLite allocates the error text, hence sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Builds an expected result row. Cells are always text, so a comparison with it also checks that
// query results come back as text.
ValueMap row(std::initializer_list<std::pair<const std::string, std::string>> cells) {
    ValueMap map;
    for (const auto& [k, v] : cells) map[k] = Value(v);
    return map;
}

}  // namespace

// The tests write a seed as a resource and open managers on the same data directory. dbPath names
// the file behind them, for raw connections and for removing it between starts.
class DBManagerTest : public StoreTest {
protected:
    std::string dbPath() const { return dataFile("databaseName.db"); }
    // Results begin with an entry of column names, so it is taken off the count. A query that
    // fails also gives one entry and so counts as 0. The database must be one that opens, since
    // otherwise the list is empty.
    size_t mapCount(DBManager& db) { return db.executeQuery("select ID from MapInfo").size() - 1; }
};

TEST_F(DBManagerTest, FirstStartCreatesAndSeedsSecondStartLeavesItAlone) {
    writeResource("CSV/MapInfo.csv", seedCsv(5));
    {
        DBManager db(dataDir());
        db.createTable();
        EXPECT_EQ(countLogged("create game table"), 1u);
        ValueVector rows = db.executeQuery("select * from MapInfo");
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0].asValueMap(), row({{"ID", "ID"}, {"MapId", "MapId"}, {"MapType", "MapType"},
                                             {"MapRequire", "MapRequire"}, {"Score", "Score"}, {"Star", "Star"}}));
        // Because entry 0 holds the names, entry 3 is map 3. Score and Star are not in the seed
        // and start as "-1".
        EXPECT_EQ(rows[3].asValueMap(), row({{"ID", "3"}, {"MapId", "3"}, {"MapType", "3"}, {"MapRequire", "30"},
                                             {"Score", "-1"}, {"Star", "-1"}}));
        // The table as the game has always made it: typeless columns holding text.
        ValueVector schema = db.executeQuery("select sql from sqlite_master where name='MapInfo'");
        std::string sql = schema.at(1).asValueMap().at("sql").asString();  // SQLite capitalises the keywords
        // The first 12 characters are the words CREATE TABLE, which SQLite stores in its own
        // spelling, so only the text after them is compared.
        EXPECT_EQ(sql.substr(12), std::string(DBManager::kCreateMapInfo).substr(12));
        ValueVector types = db.executeQuery("select distinct typeof(MapId), typeof(Star) from MapInfo");
        // The names and one row: every map has the same pair of storage types.
        EXPECT_EQ(types.size(), 2u);
        EXPECT_EQ(types[1].asValueMap().at("typeof(Star)").asString(), "text");
    }
    // Cleared so that the count below covers the second start alone.
    clearLog();
    DBManager again(dataDir());
    again.createTable();
    EXPECT_EQ(countLogged("create game table"), 0u);
    EXPECT_EQ(mapCount(again), 5u);
}

TEST_F(DBManagerTest, AnInterruptedFirstStartIsSeededAtTheNextOne) {
    writeResource("CSV/MapInfo.csv", seedCsv(4));
    struct Leftover { const char* name; std::function<void(const std::string&)> make; };
    // In each state the file exists but holds no maps, so the existence of the file, or even of
    // the table, must not be taken as proof of seeding.
    const std::vector<Leftover> leftovers = {
        {"empty file", [](const std::string& p) { std::ofstream(p).flush(); }},
        {"table without rows", [](const std::string& p) { runRaw(p, DBManager::kCreateMapInfo); }},
        {"other tables only", [](const std::string& p) { runRaw(p, "create table Other(x)"); }},
    };
    for (const auto& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        std::filesystem::remove(dbPath());
        leftover.make(dbPath());
        clearLog();
        DBManager db(dataDir());
        db.createTable();
        EXPECT_EQ(countLogged("create game table"), 1u);
        EXPECT_EQ(mapCount(db), 4u);
    }
}

TEST_F(DBManagerTest, SeedingIsAllOrNothing) {
    writeResource("CSV/MapInfo.csv", seedCsv(6));
    // The trigger refuses the row with ID 3, so the failure comes when rows 1 and 2 have already
    // gone in. Without a rollback the count below would be 2.
    runRaw(dbPath(), std::string(DBManager::kCreateMapInfo) +
                         "; create trigger failAt3 before insert on MapInfo when new.ID = 3"
                         " begin select raise(abort, 'disk trouble'); end;");
    DBManager db(dataDir());
    EXPECT_FALSE(db.createMapInfo());
    EXPECT_EQ(mapCount(db), 0u);  // not rows 1 and 2 alone
    EXPECT_TRUE(loggedContaining("nothing kept"));

    runRaw(dbPath(), "drop trigger failAt3");
    // The table is still there but empty, and a start has to treat that as not yet seeded.
    db.createTable();
    EXPECT_EQ(mapCount(db), 6u);
}

TEST_F(DBManagerTest, AFirstStartKilledWhileSeedingEndsWithEveryMapOnce) {
    writeResource("CSV/MapInfo.csv", seedCsv(160));
    // The fixed seed repeats the same series of delays on each run, though the point the child has
    // reached still depends on timing.
    std::mt19937 random(99);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::remove(dbPath());
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child ends only through _exit or the kill, so it never runs on into the rest of the
        // test program or its exit handlers.
        if (child == 0) {
            engine::setLogSink([](const std::string&) {});
            DBManager db(dataDir());
            char byte = 1;
            // Sent just before the seeding begins, so the parent's delay counts from there and not
            // from the fork.
            if (::write(started[1], &byte, 1) != 1) ::_exit(3);
            db.createTable();
            ::_exit(0);
        }
        char byte;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        // Between 0 and 29999 calls, so the kill can fall before, during or after the seeding. The
        // checks below have to hold in every case.
        for (unsigned n = random() % 30000; n > 0; --n) (void)::getppid();  // a few cheap syscalls
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        DBManager db(dataDir());
        db.createTable();
        EXPECT_EQ(mapCount(db), 160u);
        ValueVector ids = db.executeQuery("select min(ID) as lo, max(ID) as hi from MapInfo");
        EXPECT_EQ(ids.at(1).asValueMap().at("lo").asString(), "1");
        // This also shows that ID is compared as a number: as text, 99 would come after 160.
        EXPECT_EQ(ids.at(1).asValueMap().at("hi").asString(), "160");
    }
}

TEST_F(DBManagerTest, SeedTextIsStoredVerbatimWhateverItLooksLike) {
    // The first record carries quotes, commas and SQL. The Comment column has no counterpart in
    // the table, so its field is not stored.
    writeResource("CSV/MapInfo.csv",
                  "MapId,MapType,MapRequire,Comment\r\n"
                  "1'); drop table MapInfo; --,\"x', 'y\",\"a \"\"b\"\", c\",ignored\r\n"
                  "2,2\r\n"                 // fewer fields: the rest empty
                  "3,1,5,c,extra,more\r\n");  // more fields than the header: the rest left out
    DBManager db(dataDir());
    db.createTable();
    ValueVector rows = db.executeQuery("select * from MapInfo order by ID");
    ASSERT_EQ(rows.size(), 4u);
    // The four entries counted above show that the table survived this text, and here it comes
    // back unchanged.
    EXPECT_EQ(rows[1].asValueMap().at("MapId").asString(), "1'); drop table MapInfo; --");
    EXPECT_EQ(rows[1].asValueMap().at("MapType").asString(), "x', 'y");
    EXPECT_EQ(rows[1].asValueMap().at("MapRequire").asString(), "a \"b\", c");
    EXPECT_EQ(rows[2].asValueMap().at("MapType").asString(), "2");
    EXPECT_EQ(rows[2].asValueMap().at("MapRequire").asString(), "");
    EXPECT_EQ(rows[3].asValueMap().at("MapRequire").asString(), "5");
    EXPECT_TRUE(loggedContaining("row 3: 6 fields, the header names 4"));
}

TEST_F(DBManagerTest, AnEmptySeedMakesAnEmptyTableAMissingOrDamagedOneTouchesNothing) {
    writeResource("CSV/MapInfo.csv", "");
    DBManager db(dataDir());
    db.createTable();
    EXPECT_EQ(mapCount(db), 0u);
    // Two entries are the names and one match, so the table exists. One entry, as in the check
    // further down, means it was not made.
    EXPECT_EQ(db.executeQuery("select name from sqlite_master where name='MapInfo'").size(), 2u);

    // The same manager goes on after its file is gone. It must open the file anew, since a
    // connection kept open would still see the old table.
    std::filesystem::remove(dbPath());
    writeResource("CSV/MapInfo.csv", seedCsv(3) + "\r\n");  // an empty line: the header is never set
    // The parser reads the header and three maps before the empty line, yet none of them may be
    // stored from a damaged seed.
    EXPECT_FALSE(db.createMapInfo());
    EXPECT_EQ(db.executeQuery("select name from sqlite_master where name='MapInfo'").size(), 1u);

    writeResource("CSV/MapInfo.csv", seedCsv(3));
    db.createTable();  // the next start, with a good seed, seeds
    EXPECT_EQ(mapCount(db), 3u);
}

TEST_F(DBManagerTest, QueriesKeepTheirFormAndBoundTextStaysText) {
    writeResource("CSV/MapInfo.csv", seedCsv(3));
    DBManager db(dataDir());
    db.createTable();

    // The comparison is between texts. Every Star is "-1", and the minus sign sorts before 0, so
    // only the names entry comes back.
    EXPECT_EQ(db.executeQuery("select Star from MapInfo where Star > '0'"),
              (ValueVector{Value(row({{"Star", "Star"}}))}));
    // A query that cannot be run gives one empty entry, while a NULL, as in the next check,
    // becomes an empty text.
    EXPECT_EQ(db.executeQuery("select nothing from nowhere"), (ValueVector{Value(ValueMap{})}));
    EXPECT_EQ(db.executeQuery("select NULL as n"), (ValueVector{Value(row({{"n", "n"}})), Value(row({{"n", ""}}))}));

    clearLog();
    // Values are bound to the question marks in order: Star becomes "2" where MapId is "1". That
    // map then passes the comparison with '0'.
    EXPECT_TRUE(db.executeUpdate("update MapInfo set Star=? where MapId=?", {"2", "1"}));
    EXPECT_EQ(countLogged("update data ok!"), 1u);
    EXPECT_EQ(db.executeQuery("select Star from MapInfo where Star > '0'").size(), 2u);
    // Text that looks like SQL is only ever a value.
    EXPECT_EQ(db.executeQuery("select * from MapInfo where MapId=?", {"1' or '1'='1"}).size(), 1u);
    // No map has this MapId, so nothing changes, yet an update that touches no row still counts as
    // success.
    EXPECT_TRUE(db.executeUpdate("update MapInfo set Star=? where MapId=?", {"3", "2'; drop table MapInfo; --"}));
    EXPECT_EQ(mapCount(db), 3u);
    // One call, one statement.
    EXPECT_FALSE(db.executeUpdate("update MapInfo set Star='1'; drop table MapInfo"));
    EXPECT_EQ(countLogged("update data failed!"), 1u);
    EXPECT_EQ(mapCount(db), 3u);
    // Each question mark needs a value, otherwise the update is refused.
    EXPECT_FALSE(db.executeUpdate("update MapInfo set Star=?", {}));  // a value missing
}

TEST_F(DBManagerTest, AnUnopenableDatabaseGivesAnEmptyList) {
    // The directories do not exist and SQLite does not create them. The list is then completely
    // empty, which sets this case apart from a query that fails in an open database.
    DBManager db(dataFile("no/such/dir"));
    EXPECT_TRUE(db.executeQuery("select 1").empty());
    EXPECT_TRUE(loggedContaining("sqlite open error: "));
    EXPECT_FALSE(db.executeUpdate("create table T(x)"));
}

TEST_F(DBManagerTest, CsvConversionPutsTheHeaderRowFirst) {
    writeResource("CSV/t.csv", "A,B\r\n1,2\r\n");
    DBManager db(dataDir());
    // The list starts with an entry to show that loading appends and does not clear what the
    // caller already had.
    ValueVector list{Value("already there")};
    EXPECT_TRUE(db.loadCsvData("CSV/t.csv", list));
    EXPECT_EQ(list, (ValueVector{Value("already there"), Value(row({{"A", "A"}, {"B", "B"}})),
                                 Value(row({{"A", "1"}, {"B", "2"}}))}));
    EXPECT_FALSE(db.loadCsvData("CSV/missing.csv", list));
    EXPECT_TRUE(loggedContaining("cannot read CSV/missing.csv"));
}

TEST_F(DBManagerTest, TheGameInstanceUsesTheWritablePathOfItsFirstCall) {
    EXPECT_EQ(DBManager::getInstance().filePath(), dbPath());
    testsupport::TempDir other;
    engine::FileUtils::getInstance().setWritablePath(other.path());
    // The path is fixed when the instance is made, so a later change of the writable path takes
    // effect only after resetInstance.
    EXPECT_EQ(DBManager::getInstance().filePath(), dbPath());
    DBManager::resetInstance();
    EXPECT_EQ(DBManager::getInstance().filePath(), other.file("databaseName.db"));
}

// A process killed inside a star write leaves a sound database and its journal: SQLite rolls the
// journal back at the next start, and nothing is judged damaged or rebuilt.
TEST_F(DBManagerTest, AJournalLeftByAKilledWriteIsRolledBackNotJudgedDamaged) {
    writeResource("CSV/MapInfo.csv", seedCsv(160));
    {
        DBManager db(dataDir());
        db.createTable();
        // This committed star is the value that has to survive the killed write below.
        ASSERT_TRUE(db.executeUpdate("update MapInfo set Star='3' where MapId='1'"));
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened after the fork, because an SQLite connection must not be carried across one. The
        // manager above is already gone for the same reason.
        sqlite3* raw = nullptr;
        if (sqlite3_open(dbPath().c_str(), &raw) != SQLITE_OK) ::_exit(3);
        // A tiny cache: the changed pages reach the file itself before the commit that never comes.
        const char* sql = "pragma cache_size=2; begin; update MapInfo set Star='0', MapType=randomblob(3000);";
        // 160 maps with 3000 random bytes each make about 480000 bytes, far more than two cached
        // pages hold, so SQLite has to write to the file within the open transaction.
        if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
        char byte = 1;
        // Sent only once the update has run, so the parent cannot kill the child before the
        // journal exists.
        if (::write(ready[1], &byte, 1) != 1) ::_exit(5);
        // Waits with the transaction open. pause returns after a handled signal, hence the loop.
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Without a journal on disk the checks below would pass without testing a rollback.
    ASSERT_TRUE(std::filesystem::exists(dbPath() + "-journal"));

    clearLog();
    DBManager db(dataDir());
    db.createTable();
    EXPECT_FALSE(loggedContaining("is damaged"));
    EXPECT_EQ(db.takeNotice(), "");
    EXPECT_FALSE(std::filesystem::exists(dbPath() + "-journal"));
    // The unfinished update had set every star to '0', so a 3 proves that the old pages were
    // restored.
    EXPECT_EQ(db.executeQuery("select Star from MapInfo where MapId='1'").at(1).asValueMap().at("Star").asString(), "3");
    EXPECT_EQ(mapCount(db), 160u);
    // No file in the data directory may bear the mark of a database set aside as damaged.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos);
}
