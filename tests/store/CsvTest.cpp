// The CSV reader's grammar, error texts and access rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "store/Csv.h"
#include "support/TempDir.h"

using CSVParser::Csv;
using Rows = std::vector<std::vector<std::string>>;
using Fields = std::vector<std::string>;

namespace {

// These texts are compared byte for byte, including spaces. In kLoneCr the doubled backslashes
// stand for a visible backslash and letter, not for control characters.
const std::string kEmptyLine = "语法错误：有空行";
const std::string kBadEscape = "语法错误： 转义字符 \" 不能完成转义 或 引号字段结尾引号没有紧贴字段分隔符";
const std::string kLoneCr = "语法错误： 行分隔用了回车 \\r。但未使用回车换行 \\r\\n ";
const std::string kUnclosed = "语法错误： 引号字段未闭合";

// One input with all that the parser must leave behind. The header line also counts as the first
// of rows.
struct CsvCase {
    const char* name;
    std::string text;
    Rows rows;
    Fields header;
    std::string error;
};

// Copies the rows into plain vectors, so one comparison covers the number of rows, the number of
// fields and empty fields.
Rows rowsOf(const Csv& csv) {
    Rows out;
    for (const auto& row : csv.rows()) out.push_back(row.values());
    return out;
}

}  // namespace

TEST(CsvTest, GrammarAndErrorsTable) {
    // Rows finished before an error stay, but the header is set only if the text is read to its
    // end. So "a,b", an empty line and "c,d" keep one row and no header, while an unclosed quote
    // is noticed at the end and keeps both.
    const std::vector<CsvCase> cases = {
        {"no line end at the end", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {"a", "b"}, ""},
        {"final CR LF adds no row", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {"a", "b"}, ""},
        {"trailing comma", "a,\r\n", {{"a", ""}}, {"a", ""}, ""},
        {"lone comma", ",\r\n", {{"", ""}}, {"", ""}, ""},
        {"text ends after a comma", "a,", {{"a", ""}}, {"a", ""}, ""},
        {"quoted comma CR LF and doubled quote", "h\r\n\"x,y\r\nz\"\"w\",q\r\n",
         {{"h"}, {"x,y\r\nz\"w", "q"}}, {"h"}, ""},
        {"empty quoted field", "a,b\r\n\"\"\r\n", {{"a", "b"}, {""}}, {"a", "b"}, ""},
        {"quote inside a plain field", "a\"b,c\r\n", {{"a\"b", "c"}}, {"a\"b", "c"}, ""},
        {"LF-only line ends make one row", "a,b\nc,d\n", {{"a", "b\nc", "d\n"}}, {"a", "b\nc", "d\n"}, ""},
        {"UTF-8 passes through", "名字,值\r\n", {{"名字", "值"}}, {"名字", "值"}, ""},
        {"last row ended by CR alone is dropped", "a,b\r\nc\r", {{"a", "b"}}, {"a", "b"}, ""},
        {"empty text", "", {}, {}, ""},
        {"space after closing quote", "\"a\" ,b\r\n", {}, {}, kBadEscape},
        {"escape error keeps earlier rows", "a\r\n\"b\"c\r\n", {{"a"}}, {}, kBadEscape},
        {"escape error on the last byte", "\"a\"x", {}, {}, kBadEscape},
        {"empty line", "a,b\r\n\r\nc,d\r\n", {{"a", "b"}}, {}, kEmptyLine},
        {"LF at a field start", "\n", {}, {}, kEmptyLine},
        {"CR without LF", "a\rb", {}, {}, kLoneCr},
        {"unclosed quote keeps rows and header", "a,b\r\nc,\"d", {{"a", "b"}}, {"a", "b"}, kUnclosed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that nothing carries over from the one before.
        Csv csv;
        csv.parseText(c.text);
        EXPECT_EQ(rowsOf(csv), c.rows);
        EXPECT_EQ(csv.getHeader(), c.header);
        EXPECT_EQ(csv.getErrorMessage(), c.error);
    }
}

TEST(CsvTest, OutOfRangeAccessThrowsTheTexts) {
    Csv csv;
    csv.parseText("MapId,Star\r\n7\r\n");
    // The header line is row 0, so the data row is at index 1.
    ASSERT_EQ(csv.getRowCount(), 2u);
    EXPECT_EQ(csv[1][0], "7");
    EXPECT_EQ(csv[1].header(), (Fields{"MapId", "Star"}));  // every row links to the header
    try {
        (void)csv[2];
        FAIL() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "can't return this row (doesn't exist)");
    }
    // The limit is the row's own field count: this row holds only "7", although the header names
    // two columns.
    try {
        (void)csv[1][1];
        FAIL() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "can't return this value (doesn't exist)");
    }
}

TEST(CsvTest, ReadsResourcesAndReparsesFromScratch) {
    testsupport::TempDir root;
    engine::FileUtils::createDirectories(root.file("iphone-hd/CSV"));
    std::ofstream(root.file("iphone-hd/CSV/t.csv"), std::ios::binary) << "a,b\r\n1,2\r\n";
    auto& files = engine::FileUtils::getInstance();
    // The file settings are shared by the whole process, so they are cleared before use and again
    // at the end, when the temporary directory goes away.
    files.reset();
    files.setResourceRoot(root.path());
    files.setSearchPaths({"iphone-hd"});

    Csv csv("CSV/t.csv");
    EXPECT_EQ(rowsOf(csv), (Rows{{"a", "b"}, {"1", "2"}}));
    // A second parse that stops on an error leaves nothing of the first behind.
    csv.parseText("x\r\n\r\n");
    EXPECT_EQ(rowsOf(csv), (Rows{{"x"}}));
    EXPECT_TRUE(csv.getHeader().empty());
    EXPECT_TRUE(csv[0].header().empty());

    csv.Parse("CSV/missing.csv");
    // A file that cannot be read gives no rows and no error text, just as empty text does.
    EXPECT_EQ(csv.getRowCount(), 0u);
    EXPECT_EQ(csv.getErrorMessage(), "");
    files.reset();
}
