/*
 * Checks reading and writing of XML property lists, as text and as files. The round-trip tests
 * write a tree of Values, read it back and compare the whole. The others feed in hand-written XML,
 * where reading is lenient: an unusable source gives an empty container, a bad entry costs no more
 * than itself, and a log line tells what happened. LogCapture collects those lines for the checks.
 */
#include "engine/PropertyList.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "engine/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::PropertyList;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Holds the values most easily lost in text: the int limits, doubles that need an exponent, a
// double without a fraction, markup characters, padding, line breaks, non-ASCII keys and empty
// containers inside others.
ValueMap everyType() {
    ValueVector nestedArray{Value(1), Value("two"), Value(3.5), Value(false),
                            Value(ValueVector{Value(ValueMap{{"deep", Value(true)}}), Value(ValueVector{})})};
    ValueMap nestedDict{{"frame", Value("{{2,2},{64,64}}")}, {"rotated", Value(false)}, {"empty", Value(ValueMap{})}};
    return ValueMap{
        {"int", Value(42)},
        {"negative", Value(-7)},
        {"intMax", Value(INT_MAX)},
        {"intMin", Value(INT_MIN)},
        {"real", Value(0.1)},
        {"tiny", Value(-2.5e-10)},
        {"huge", Value(1e300)},
        {"whole real", Value(3.0)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"text", Value("hello")},
        {"empty text", Value("")},
        {"markup", Value("a < b && c > \"d\" 'e' &amp;")},
        {"  padded  ", Value("  spaces and\nnew lines\tkept  ")},
        {"Tiếng Việt ☁", Value("gạch nối — ユニコード")},
        {"array", Value(nestedArray)},
        {"dict", Value(nestedDict)},
    };
}

}  // namespace

TEST(PropertyListTest, DictRoundTripKeepsEveryTypeAndKeyExactly) {
    testsupport::TempDir dir;
    const ValueMap original = everyType();
    std::string path = dir.file("all.plist");
    ASSERT_TRUE(PropertyList::writeDictToFile(original, path));

    ValueMap back = PropertyList::readDictFromFile(path);
    EXPECT_EQ(back, original);
    // The types themselves survive, not only lenient conversions of them.
    EXPECT_EQ(back["int"].getType(), Value::Type::Integer);
    // A real without a fraction must still be written as a real; as an integer element it would
    // come back as Integer.
    EXPECT_EQ(back["whole real"].getType(), Value::Type::Double);
    EXPECT_EQ(back["yes"].getType(), Value::Type::Bool);
    EXPECT_EQ(back["array"].asValueVector()[1].getType(), Value::Type::String);
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());

    // The same trip through a string, without a file in between.
    EXPECT_EQ(PropertyList::readDict(PropertyList::writeDict(original)), original);
}

TEST(PropertyListTest, ArrayRootRoundTrip) {
    testsupport::TempDir dir;
    ValueVector original{Value("a"), Value(1), Value(ValueMap{{"k", Value(2.25)}}), Value(ValueVector{Value(true)})};
    ASSERT_TRUE(PropertyList::writeArrayToFile(original, dir.file("a.plist")));
    EXPECT_EQ(PropertyList::readArrayFromFile(dir.file("a.plist")), original);
    EXPECT_EQ(PropertyList::readArray(PropertyList::writeArray({})), ValueVector{});
}

TEST(PropertyListTest, WritesTheStandardHeaderAndElementNames) {
    std::string xml = PropertyList::writeDict(
        {{"i", Value(5)}, {"d", Value(1.5)}, {"b", Value(true)}, {"f", Value(false)}, {"s", Value("x")}});
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this header.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC ", 0), 0u) << xml;
    for (const char* piece : {"<plist version=\"1.0\">", "<integer>5</integer>", "<real>1.5</real>", "<true/>",
                              "<false/>", "<string>x</string>", "<key>i</key>"}) {
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
    }
}

TEST(PropertyListTest, ReadsHandWrittenFilesThroughTheSearchPaths) {
    testsupport::TempDir root;
    FileUtils::createDirectories(root.file("iphone-hd"));
    std::ofstream(root.file("iphone-hd/atlas.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>frames</key>
	<dict>
		<key>item1.png</key>
		<dict>
			<key>frame</key>
			<string>{{2,2},{64,64}}</string>
			<key>rotated</key>
			<false/>
		</dict>
	</dict>
	<!-- a comment between entries -->
	<key>metadata</key>
	<dict>
		<key>format</key>
		<integer> +3 </integer>
		<key>big</key>
		<integer>4294967296</integer>
		<key>scale</key>
		<real>1e3</real>
		<key>made</key>
		<date>2014-05-01T10:00:00Z</date>
		<key>blob</key>
		<data>AAEC</data>
		<key>emptyString</key>
		<string/>
	</dict>
</dict>
</plist>
)";
    auto& fu = FileUtils::getInstance();
    fu.reset();
    fu.setResourceRoot(root.path());
    // "Sound" is not created here, so the lookup also has to cope with a search path that does not
    // exist.
    fu.setSearchPaths({"iphone-hd", "Sound"});
    ValueMap atlas = PropertyList::readDictFromFile("atlas.plist");
    fu.reset();

    // Using at() for the inner keys makes an absent one throw and fail the test, where operator[]
    // would quietly add a null value.
    const ValueMap& frame = atlas["frames"].asValueMap().at("item1.png").asValueMap();
    EXPECT_EQ(frame.at("frame"), Value("{{2,2},{64,64}}"));
    EXPECT_EQ(frame.at("rotated"), Value(false));
    const ValueMap& meta = atlas["metadata"].asValueMap();
    // The element holds " +3 ", so the spaces around the number and the plus sign must be
    // accepted.
    EXPECT_EQ(meta.at("format"), Value(3));
    // 4294967296 is 2 to the power 32 and does not fit a 32-bit int, so the integer element comes
    // back as a double instead of overflowing.
    EXPECT_EQ(meta.at("big"), Value(4294967296.0));
    EXPECT_EQ(meta.at("scale"), Value(1000.0));
    // Dates and data come back as strings holding the element's text; the Base64 of "AAEC" is not
    // decoded.
    EXPECT_EQ(meta.at("made"), Value("2014-05-01T10:00:00Z"));
    EXPECT_EQ(meta.at("blob"), Value("AAEC"));
    EXPECT_EQ(meta.at("emptyString"), Value(""));
}

TEST(PropertyListTest, UnreadableSourcesGiveEmptyAndALogLineNamingThem) {
    testsupport::TempDir dir;
    struct Case {
        const char* file;
        const char* contents;  // nullptr: the file does not exist
        const char* logged;
    };
    const Case cases[] = {
        {"missing.plist", nullptr, "not found"},
        {"empty.plist", "", "malformed"},
        {"unclosed.plist", "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>", "malformed"},
        {"text.plist", "just some text", "malformed"},
        {"noroot.plist", "<plist version=\"1.0\"></plist>", "has no value"},
        {"array.plist", "<plist><array><string>a</string></array></plist>", "is not a dict"},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.file);
        // A null pointer leaves the file uncreated, while "" creates an empty one; the two must be
        // logged differently, as "not found" and "malformed".
        if (c.contents) std::ofstream(path) << c.contents;
        // A new capture for each case keeps one file's messages from satisfying the checks of the
        // next.
        testsupport::LogCapture logs;
        // For unclosed.plist this means that the complete entry a = 1 is given up too: a file that
        // breaks off yields nothing, not its first part.
        EXPECT_TRUE(PropertyList::readDictFromFile(path).empty()) << c.file;
        EXPECT_TRUE(logs.contains(path)) << c.file << ": " << logs.joined();
        EXPECT_TRUE(logs.contains(c.logged)) << c.file << ": " << logs.joined();
    }
    testsupport::LogCapture logs;
    EXPECT_TRUE(PropertyList::readArrayFromFile(dir.file("missing.plist")).empty());
    EXPECT_TRUE(PropertyList::readArray("<plist><dict/></plist>").empty());
    EXPECT_TRUE(logs.contains("is not an array"));
}

TEST(PropertyListTest, SkipsBrokenEntriesButKeepsTheRest) {
    testsupport::LogCapture logs;
    ValueMap m = PropertyList::readDict(R"(<plist><dict>
        <key>good</key><integer>1</integer>
        <key>odd</key><unknown>x</unknown>
        <string>no key</string>
        <key>number</key><integer>12abc</integer>
        <key>after</key><true/>
        <key>last</key>
    </dict></plist>)");
    // "odd" goes together with its unknown element, and the string without a key is passed over
    // without shifting the pairs after it. "12abc" keeps its key but becomes 0, not 12. "last" is
    // dropped, as the dict ends before a value comes.
    EXPECT_EQ(m, (ValueMap{{"good", Value(1)}, {"number", Value(0)}, {"after", Value(true)}}));
    EXPECT_TRUE(logs.contains("unknown element <unknown>"));
    EXPECT_TRUE(logs.contains("bad integer \"12abc\""));
    EXPECT_TRUE(logs.contains("key \"last\" has no value"));
}
