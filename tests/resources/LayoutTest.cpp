// Checks the shipped level layouts and map table against the board sizes the levels are played at.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the carriage returns that the map table test looks for. A file that cannot be
// opened gives an empty string, which the callers assert against.
std::string readResource(const std::string& name) {
    std::ifstream in(std::string(NUBO_RESOURCES_DIR) + "/iphone-hd/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Eight levels to a world, rounded up: level 8 is world 1, level 9 is world 2.
int worldOf(int level) { return level / 8 + (level % 8 != 0 ? 1 : 0); }

// Rows and columns of a normal-mode level, as the play scene derives them.
std::pair<int, int> boardSize(int level) {
    const int world = worldOf(level);
    // Level 17 is world 3: 5 + 2 / 4 = 5 rows and 2 * (2 + 4) = 12 columns. Level 160 is world 20:
    // 5 + 19 / 4 = 9 rows, and as that is over 8 its 14 columns become 8.
    const int rows = 5 + (world - 1) / 4;
    int columns = 2 * (((world - 1) % 4) + 4);
    if (rows > 8) columns = 8;
    return {rows, std::min(columns, 14)};
}

TEST(LevelLayouts, everyLevelFitsItsBoardWithAnEvenNumberOfTiles) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    for (int level = 1; level <= 160; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string text = readResource("CSV/level" + std::to_string(level) + ".json");
        ASSERT_FALSE(text.empty());
        Json::Value root;
        std::string errors;
        std::istringstream in(text);
        ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
        const Json::Value& tiles = root["tiles"];
        const auto [rows, columns] = boardSize(level);
        ASSERT_TRUE(tiles.isArray());
        ASSERT_EQ(static_cast<int>(tiles.size()), rows);
        int dealt = 0;
        for (const Json::Value& row : tiles) {
            ASSERT_EQ(static_cast<int>(row.size()), columns);
            for (const Json::Value& cell : row) {
                ASSERT_TRUE(cell.isInt());
                const int v = cell.asInt();
                EXPECT_TRUE(v == 0 || v == 1 || v == 2) << v;
                // Any value but 0 puts a tile on the board; tiles go in pairs, hence the even
                // total below.
                if (v != 0) ++dealt;
            }
        }
        EXPECT_GE(dealt, 2);
        EXPECT_EQ(dealt % 2, 0) << dealt << " tiles";
    }
}

TEST(LevelLayouts, mapTableListsEveryLevelWithItsTypeAndCrLfLines) {
    const std::string text = readResource("CSV/MapInfo.csv");
    ASSERT_FALSE(text.empty());
    std::istringstream in(text);
    std::string line;
    int row = 0;
    while (std::getline(in, line, '\n')) {
        ASSERT_FALSE(line.empty());
        // getline takes off only the line feed, so a CrLf line still ends in the carriage return.
        ASSERT_EQ(line.back(), '\r') << "row " << row;
        line.pop_back();
        if (row == 0) {
            EXPECT_EQ(line, "MapId,MapType,MapRequire");
        } else {
            // The type runs from 1 to 8 and repeats: row 8 is 8, row 9 is 1.
            const int type = row % 8 == 0 ? 8 : row % 8;
            // The last column is cut off at the final comma, so its value is not checked.
            EXPECT_EQ(line.substr(0, line.rfind(',')), std::to_string(row) + "," + std::to_string(type));
        }
        ++row;
    }
    // One heading and 160 levels.
    EXPECT_EQ(row, 161);
}

}  // namespace
