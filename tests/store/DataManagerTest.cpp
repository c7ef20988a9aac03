// The map records: loading, the star update rules and the total.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "StoreTestEnv.h"
#include "store/NumberText.h"
#include "store/UserData.h"
#include "support/FileSizeLimit.h"

using engine::ValueMap;

class DataManagerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        writeResource("CSV/MapInfo.csv", "MapId,MapType,MapRequire\r\n1,1,0\r\n2,2,0\r\n3,3,0\r\n4,4,0\r\n");
        DBManager::getInstance().createTable();
    }
    const ValueMap& record(int level) { return DataManager::getInstance().mapInfoList().at(level - 1).asValueMap(); }
    std::string storedStar(int mapId) {
        auto rows = DBManager::getInstance().executeQuery("select Star from MapInfo where MapId=?",
                                                          {std::to_string(mapId)});
        return rows.at(1).asValueMap().at("Star").asString();
    }
};

TEST_F(DataManagerTest, AFreshInstallHasEveryMapWithoutStars) {
    DataManager& records = DataManager::getInstance();
    ASSERT_EQ(records.mapInfoList().size(), 4u);
    for (int level = 1; level <= 4; ++level) {
        EXPECT_EQ(record(level).at("ID").asString(), std::to_string(level));
        EXPECT_EQ(record(level).at("MapId").asInt(), level);
        EXPECT_EQ(record(level).at("Star").asString(), "-1");
        EXPECT_EQ(record(level).size(), 6u);
    }
    EXPECT_EQ(records.getToltalStar(), 0);
}

TEST_F(DataManagerTest, StarsAreOnlyRaisedAndEqualCountsWrittenAgain) {
    DataManager& records = DataManager::getInstance();
    records.updateMapStar(1, 2);
    EXPECT_EQ(record(1).at("Star").asInt(), 2);
    EXPECT_EQ(storedStar(1), "2");
    EXPECT_EQ(records.getToltalStar(), 2);

    clearLog();
    records.updateMapStar(1, 1);
    EXPECT_EQ(record(1).at("Star").asInt(), 2);
    EXPECT_EQ(storedStar(1), "2");
    EXPECT_EQ(countLogged("update data ok!"), 0u);

    records.updateMapStar(1, 2);
    EXPECT_EQ(countLogged("update data ok!"), 1u);

    records.updateMapStar(1, 3);
    EXPECT_EQ(storedStar(1), "3");
    EXPECT_EQ(records.getToltalStar(), 3);

    records.updateMapStar(2, 0);  // a map still at -1 takes 0, which adds nothing
    EXPECT_EQ(record(2).at("Star").asInt(), 0);
    EXPECT_EQ(storedStar(2), "0");
    records.updateMapStar(4, 1);
    EXPECT_EQ(records.getToltalStar(), 4);

    // A restart reads the stars back from the database.
    DataManager::resetInstance();
    EXPECT_EQ(record(1).at("Star").asString(), "3");
    EXPECT_EQ(record(2).at("Star").asString(), "0");
    EXPECT_EQ(DataManager::getInstance().getToltalStar(), 4);
}

TEST_F(DataManagerTest, LevelsOutsideTheListChangeNothing) {
    DataManager& records = DataManager::getInstance();
    for (int level : {0, -1, 5, 1000}) {
        clearLog();
        records.updateMapStar(level, 3);
        EXPECT_TRUE(loggedContaining("updateMapStar: level " + std::to_string(level))) << level;
        EXPECT_EQ(countLogged("update data ok!"), 0u);
    }
    EXPECT_EQ(records.getToltalStar(), 0);
}

TEST_F(DataManagerTest, WithoutADatabaseTheListIsEmptyAndTheTotalZero) {
    DataManager records(engine::makeRef<DBManager>(dataFile("no/such/dir")));
    records.init();
    EXPECT_TRUE(records.mapInfoList().empty());
    EXPECT_EQ(records.getToltalStar(), 0);
    records.updateMapStar(1, 3);
    EXPECT_TRUE(loggedContaining("not one of the 0 maps"));
}

// Levels 1 to 3 won (3, 2 and 1 stars), the record at level 4.
class DamagedDatabaseTest : public DataManagerTest {
protected:
    void winThreeLevels() {
        DataManager::getInstance().updateMapStar(1, 3);
        DataManager::getInstance().updateMapStar(2, 2);
        DataManager::getInstance().updateMapStar(3, 1);
        UserData::setLevel(4, 0);
        ASSERT_TRUE(UserData::save());
    }
    void restart() {
        resetSingletons();
        DBManager::getInstance().createTable();
        DataManager::getInstance();
    }
    std::vector<std::string> stars() {
        std::vector<std::string> out;
        for (int level = 1; level <= 4; ++level) out.push_back(record(level).at("Star").asString());
        return out;
    }
    std::string db() const { return dataFile("databaseName.db"); }
};

TEST_F(DamagedDatabaseTest, ADamagedDatabaseIsRebuiltWithTheStarsOfItsCopy) {
    using Apply = std::function<void(const std::string&)>;
    auto replace = [](const std::string& p, const std::function<void()>& make) {
        std::filesystem::remove_all(p);
        make();
    };
    const std::vector<std::pair<const char*, Apply>> damages = {
        {"cut to 0 bytes", [](auto& p) { std::filesystem::resize_file(p, 0); }},
        {"cut to 1 byte", [](auto& p) { std::filesystem::resize_file(p, 1); }},
        {"cut to 47 bytes", [](auto& p) { std::filesystem::resize_file(p, 47); }},
        {"cut to 100 bytes", [](auto& p) { std::filesystem::resize_file(p, 100); }},
        {"random bytes",
         [](auto& p) {
             std::ofstream out(p, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(i * 131 + 7));
         }},
        {"pages overwritten after the header",
         [](auto& p) {
             std::fstream out(p, std::ios::in | std::ios::out | std::ios::binary);
             out.seekp(4096);  // the header of the table's first page
             for (int i = 0; i < 64; ++i) out.put(static_cast<char>(0x5a));
         }},
        {"a directory", [&](auto& p) { replace(p, [&] { std::filesystem::create_directory(p); }); }},
        {"a FIFO", [&](auto& p) { replace(p, [&] { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }); }},
        {"a link", [&](auto& p) { replace(p, [&] { std::filesystem::create_symlink(p + ".bak", p); }); }},
    };
    for (const auto& [name, apply] : damages) {
        SCOPED_TRACE(name);
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry);
        restart();
        winThreeLevels();
        apply(db());
        clearLog();

        restart();
        EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "-1"}));
        EXPECT_EQ(DataManager::getInstance().getToltalStar(), 6);
        EXPECT_TRUE(loggedContaining("taken back")) << "the stars came from the copy";
        DataManager::getInstance().updateMapStar(4, 2);
        restart();
        EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "2"})) << "the rebuilt database is used again";
    }
}

TEST_F(DamagedDatabaseTest, WithTheCopyLostTooNoReachedLevelShowsUnplayed) {
    winThreeLevels();
    std::filesystem::resize_file(db(), 100);
    std::filesystem::resize_file(db() + ".bak", 100);
    restart();
    for (int level = 1; level <= 3; ++level) EXPECT_GE(NumberText::toInt(record(level).at("Star").asString()), 1);
    EXPECT_EQ(record(4).at("Star").asString(), "-1");
    EXPECT_NE(DBManager::getInstance().takeNotice(), "");
    EXPECT_TRUE(std::filesystem::exists(db() + ".bak.damaged-20231114-221320")) << "what is left of it is kept";
}

// The record falls back to its previous save, one level-end behind the stars: it catches up with them.
TEST_F(DamagedDatabaseTest, ARecordBackOnItsPreviousSaveReachesPastTheLevelsWon) {
    UserData::setLevel(1, 0);
    ASSERT_TRUE(UserData::save());  // the save its backup will hold
    winThreeLevels();
    std::filesystem::resize_file(dataFile("UserData.zqd"), 47);
    restart();
    EXPECT_EQ(UserData::getLevel(0), 4);
    EXPECT_NE(DataEncrypt::share().takeNotice(), "") << "the player is told the save was damaged";
    restart();
    EXPECT_EQ(UserData::getLevel(0), 4) << "the raised record was saved";
}

// A full disk: the star write fails mid-level-end while the record still saves (it is small and
// written whole; the database needs room for its journal).
TEST_F(DamagedDatabaseTest, AStarWriteThatFailsIsKeptAndLandsAtTheNextStart) {
    winThreeLevels();
    {
        testsupport::FileSizeLimit nearlyFull(2048);
        UserData::setLevel(5, 0);
        ASSERT_TRUE(UserData::save());
        clearLog();
        DataManager::getInstance().updateMapStar(4, 2);
    }
    EXPECT_TRUE(loggedContaining("update data failed!"));
    EXPECT_TRUE(loggedContaining("was not saved (")) << "the line says why";
    EXPECT_EQ(storedStar(4), "-1");

    restart();
    EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "2"}));
    EXPECT_EQ(storedStar(4), "2");
    restart();
    EXPECT_EQ(DataEncrypt::share().getCStringForKey(DataManager::kPendingKey), nullptr) << "nothing is left pending";
}

// A start whose copy already holds the database's stars leaves it as it is (no backup and its syncs
// on the way to the first frame); a copy left a star behind by a kill between a win and its copy is
// brought up to date at the next start, so a database lost later still gives that star back.
TEST_F(DamagedDatabaseTest, AStartRefreshesTheCopyOnlyWhenItIsBehind) {
    const std::string copy = db() + ".bak";
    auto inode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    winThreeLevels();
    const auto before = inode(copy);
    ASSERT_NE(before, 0u);
    restart();
    EXPECT_EQ(inode(copy), before) << "a copy holding the stars is not written again";

    const std::string behind = copy + ".behind";
    std::filesystem::copy_file(copy, behind);
    DataManager::getInstance().updateMapStar(4, 2);
    std::filesystem::rename(behind, copy);  // as if killed before the win's copy was made
    const auto putBack = inode(copy);
    restart();
    EXPECT_NE(inode(copy), putBack) << "a copy a star behind is made again";

    std::filesystem::resize_file(db(), 0);
    restart();
    EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "2"}));
}

// A full disk while the copy is brought up to date leaves the previous copy, which still gives the
// stars back when the database itself is lost afterwards.
TEST_F(DamagedDatabaseTest, AFullDiskNeverReplacesAGoodCopy) {
    winThreeLevels();
    const std::string copy = db() + ".bak";
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes(copy);
    ASSERT_GT(before.size(), 2048u);
    {
        testsupport::FileSizeLimit full(2048);
        EXPECT_FALSE(DBManager::getInstance().refreshCopy());
    }
    EXPECT_TRUE(loggedContaining("the previous one stays"));
    EXPECT_EQ(bytes(copy), before);
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
    std::filesystem::resize_file(db(), 100);
    restart();
    EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "-1"}));
}

// The database is lost and the start that rebuilds it cannot take the stars back from its copy:
// the copy is in use by another program (a database browser, a sync tool), or the seed cannot be
// read that time. The copy, which then holds stars the rebuilt database lacks, is never written
// over (neither by the start, nor by the levels given back their one star, nor by a win), and a
// later start takes its stars back, together with the stars won meanwhile.
TEST_F(DamagedDatabaseTest, ACopyHoldingStarsTheRebuiltDatabaseLacksIsNeverWrittenOver) {
    const std::string seed = "MapId,MapType,MapRequire\r\n1,1,0\r\n2,2,0\r\n3,3,0\r\n4,4,0\r\n";
    struct Failure {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
        const char* level4;  // the win meanwhile (a start without a seed plays no level)
    };
    sqlite3* holder = nullptr;
    const std::vector<Failure> failures = {
        {"the copy in use by another program",
         [&] {
             ASSERT_EQ(sqlite3_open_v2((db() + ".bak").c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&] {
             sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
             sqlite3_close(holder);
             holder = nullptr;
         },
         "2"},
        {"the seed unreadable", [&] { writeResource("CSV/MapInfo.csv", "MapId,MapType\r\n\"1,1\r\n"); },
         [&] { writeResource("CSV/MapInfo.csv", seed); }, "-1"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry);
        restart();
        winThreeLevels();
        std::filesystem::remove(db());

        failure.begin();
        clearLog();
        restart();
        DataManager::getInstance().updateMapStar(4, 2);
        failure.end();
        EXPECT_TRUE(loggedContaining("is kept as it is"));

        const std::vector<std::string> expected{"3", "2", "1", failure.level4};
        restart();
        EXPECT_EQ(stars(), expected) << "the copy's stars and the win meanwhile";
        std::filesystem::remove(db());
        restart();
        EXPECT_EQ(stars(), expected) << "the copy was brought up to date";
    }
}

// A start finds the copy above the database (an earlier one could not take its stars back) and the
// disk full: the write fails, the copy keeps them, and the next start with room takes them back.
TEST_F(DamagedDatabaseTest, StarsTheDatabaseCouldNotTakeBackStayInTheCopy) {
    winThreeLevels();
    DBManager::getInstance().executeUpdate("update MapInfo set Star='-1'");
    {
        testsupport::FileSizeLimit full(2048);
        clearLog();
        restart();
    }
    EXPECT_TRUE(loggedContaining("could not be taken back"));
    EXPECT_TRUE(loggedContaining("holds stars the database lacks"));
    restart();
    EXPECT_EQ(stars(), (std::vector<std::string>{"3", "2", "1", "-1"}));
}
