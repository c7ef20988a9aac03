// The map records: loading, the star update rules and the total.
#include <gtest/gtest.h>

#include "StoreTestEnv.h"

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
