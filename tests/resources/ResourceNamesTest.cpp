// Every resource name the game's code asks for is under resources/, as an atlas frame or as a file the
// way the code asks for it; what the atlases and bitmap fonts point to is there too; and every level
// layout reads through the game's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/LevelLayout.h"
#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/Texture2D.h"
#include "play/LevelParameters.h"
#include "resources/SourceScanner.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using restest::ResourceUse;
using restest::Wanted;

namespace {

// The atlases whose frames count as known names. A frame that lives in an atlas missing from this
// list is reported as being in none.
const char* const kAtlases[] = {"loadingscene.plist", "nubo_connect.plist", "quangcao.plist"};
// Source folders beside the resources folder that are searched for names. One that does not exist
// is passed over.
const char* const kGameFolders[] = {"board", "play", "shell", "online", "host"};

// The numbers each printf-style name is formed with.
struct NumberRange {
    // Compared with the whole name as the scanner gives it, so it must be spelled exactly like the
    // name formed in the code.
    const char* pattern;
    // Both ends are included.
    int first, last;
};
const NumberRange kRanges[] = {
    {"item%d.png", 1, 30},             // tile symbols
    {"glimmet-bg-icon-%d.png", 1, 1},  // tile face styles
    {"background%d.png", 1, 3},        // play backgrounds
    {"map/%d.jpg", 1, 10},             // world-map pages
    {"map/star%d.png", 1, 3},          // star counts
    {"map/loading%d.png", 1, 10},      // the rate dialog's beating heart
    {"CSV/level%d.json", 1, 160},      // level layouts
};

// Files the game keeps in its writable folder: not shipped.
const char* const kSaveFiles[] = {"saveQC.plist", "UserDefault.plist"};

// A file that cannot be opened reads as empty text, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names a use stands for; empty when a pattern has no known range.
std::vector<std::string> expand(const std::string& name) {
    const size_t at = name.find("%d");
    // A plain name stands for itself. "map/star%d.png" matches its range of 1 to 3 and gives
    // star1, star2 and star3, with the number put where "%d" stood. A name with some other
    // conversion matches no range and comes back empty, which the first test reports.
    if (name.find('%') == std::string::npos) return {name};
    std::vector<std::string> names;
    for (const NumberRange& range : kRanges) {
        if (name != range.pattern) continue;
        for (int n = range.first; n <= range.last; ++n) {
            names.push_back(name.substr(0, at) + std::to_string(n) + name.substr(at + 2));
        }
    }
    return names;
}

// A format-2 rectangle "{{x,y},{w,h}}" or size "{w,h}".
std::vector<float> numbersOf(const std::string& text) {
    // Punctuation is ignored and the numbers come in reading order, so "{{2,3},{40,50}}" gives 2,
    // 3, 40, 50. Callers check the count before they index the result.
    std::vector<float> numbers;
    static const std::regex kNumber(R"(-?[0-9]+(\.[0-9]+)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kNumber); it != std::sregex_iterator(); ++it) {
        numbers.push_back(std::stof(it->str()));
    }
    return numbers;
}

// Pixels of a region that are not fully transparent.
int inkIn(const engine::Texture2D& texture, int x, int y, int width, int height) {
    // A region without width or height has no pixels and gives 0.
    int ink = 0;
    for (int py = y; py < y + height; ++py) {
        for (int px = x; px < x + width; ++px) ink += texture.getPixel(px, py).a > 0 ? 1 : 0;
    }
    return ink;
}

// Points the shared FileUtils at the shipped resources and indexes the atlas frames by name. The
// first test compares that index and the files with what the scanner finds in the sources; the
// others open the atlases, fonts and layouts themselves.
class ResourceNames : public ::testing::Test {
protected:
    void SetUp() override {
        // FileUtils is one instance for the whole program, so settings left by an earlier test are
        // cleared before the root and search paths are set. The atlases below are found through
        // those paths, so the order matters.
        files.reset();
        files.setResourceRoot(testsupport::resourcesDir());
        files.setSearchPaths({"iphone-hd", "Sound"});
        for (const char* atlas : kAtlases) {
            const engine::ValueMap dict = engine::PropertyList::readDictFromFile(atlas);
            auto it = dict.find("frames");
            ASSERT_TRUE(it != dict.end()) << atlas << " has no frames";
            // When two atlases hold the same frame name, the later one in kAtlases is kept. The
            // tests only need to know that the name exists and which atlas to show in a message.
            for (const auto& [name, frame] : it->second.asValueMap()) frameAtlas[name] = atlas;
        }
    }
    void TearDown() override { files.reset(); }

    // Every use in the game's folders, files in a fixed order.
    std::vector<ResourceUse> scanGame(int& scanned) const {
        const fs::path root = fs::path(testsupport::resourcesDir()).parent_path();
        std::vector<fs::path> sources;
        for (const char* folder : kGameFolders) {
            if (!fs::is_directory(root / folder)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) sources.push_back(entry.path());
            }
        }
        // A directory iterator promises no order; sorting keeps the report the same on every
        // machine.
        std::sort(sources.begin(), sources.end());
        std::vector<ResourceUse> uses;
        restest::SourceScanner scanner;
        for (const fs::path& source : sources) {
            // Each source is scanned by itself, so a name handed to a helper defined in another
            // file cannot be followed there. The relative path keeps the messages free of the
            // local folder.
            auto found = scanner.scan(readFile(source), fs::relative(source, root).generic_string());
            uses.insert(uses.end(), found.begin(), found.end());
        }
        // Counts the files read, not the names found, so that an empty result can be told from a
        // search that met no sources.
        scanned = static_cast<int>(sources.size());
        return uses;
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::map<std::string, std::string> frameAtlas;  // frame name -> its atlas
};

TEST_F(ResourceNames, everyNameTheGameAsksForIsThereTheWayItAsks) {
    int scanned = 0;
    const std::vector<ResourceUse> uses = scanGame(scanned);
    ASSERT_FALSE(uses.empty()) << "no resource names found in " << scanned << " sources";
    std::map<Wanted, int> counts;
    std::vector<std::string> unclassified;
    for (const ResourceUse& use : uses) {
        if (std::find(std::begin(kSaveFiles), std::end(kSaveFiles), use.name) != std::end(kSaveFiles)) continue;
        const std::vector<std::string> names = expand(use.name);
        if (names.empty()) {
            ADD_FAILURE() << use.where << ": \"" << use.name << "\" has no known number range (add it to kRanges)";
            continue;
        }
        // A pattern counts as one use here, however many names it expands to.
        ++counts[use.wanted];
        // The scanner marks a use it could not settle by starting `how` with this word. Such a use
        // is still checked below, by the looser rule in `wanted`, and is listed at the end.
        if (use.how.rfind("unclassified", 0) == 0) {
            const char* kind =
                use.wanted == Wanted::Either ? "a picture, accepted as a frame or a file" : "a file by its kind";
            unclassified.push_back(use.where + ": \"" + use.name + "\" " + kind + " [" + use.how + "]");
        }
        for (const std::string& name : names) {
            // Both places are looked up whatever was wanted, so a failure can say that the name
            // exists but in the other form.
            const bool frame = frameAtlas.count(name) > 0;
            const bool file = files.isFileExist(name);
            const std::string context = use.where + " [" + use.how + "]: \"" + name + "\"";
            switch (use.wanted) {
                case Wanted::Frame:
                    EXPECT_TRUE(frame) << context << " is asked for as a frame but is in no atlas"
                                       << (file ? " (it is a file)" : "");
                    break;
                case Wanted::File:
                    EXPECT_TRUE(file) << context << " is asked for as a file but is not under resources/"
                                      << (frame ? " (it is a frame of " + frameAtlas[name] + ")" : "");
                    break;
                case Wanted::Either:
                    EXPECT_TRUE(frame || file) << context << " is neither a frame nor a file";
                    break;
            }
        }
    }
    std::printf("resource names: %zu uses in %d sources: %d frames, %d files, %d either; %zu could not be told\n",
                uses.size(), scanned, counts[Wanted::Frame], counts[Wanted::File], counts[Wanted::Either],
                unclassified.size());
    // The list is for information; an unclassified use does not fail the test by itself.
    for (const std::string& line : unclassified) std::printf("  %s\n", line.c_str());
}

TEST_F(ResourceNames, everyAtlasFrameLiesInsideItsPictureAndHasInk) {
    for (const char* atlas : kAtlases) {
        SCOPED_TRACE(atlas);
        const engine::ValueMap dict = engine::PropertyList::readDictFromFile(atlas);
        const engine::ValueMap& meta = dict.at("metadata").asValueMap();
        const std::string picture = meta.at("textureFileName").asString();
        // The picture is taken from the atlas's own folder, not looked up through the search
        // paths, so a file of the same name elsewhere does not count.
        const std::string beside = fs::path(files.fullPathForFilename(atlas)).replace_filename(picture).string();
        ASSERT_TRUE(fs::exists(beside)) << picture << " is not beside " << atlas;
        auto texture = engine::Texture2D::createWithFile(beside);
        ASSERT_TRUE(texture && !texture->isEmpty()) << picture;
        const std::vector<float> size = numbersOf(meta.at("size").asString());
        // The two reads below need both numbers, so the test stops here if one is missing.
        ASSERT_EQ(size.size(), 2u);
        EXPECT_EQ(size[0], texture->getPixelsWide());
        EXPECT_EQ(size[1], texture->getPixelsHigh());
        for (const auto& [name, value] : dict.at("frames").asValueMap()) {
            const engine::ValueMap& frame = value.asValueMap();
            const std::vector<float> r = numbersOf(frame.at("frame").asString());
            const std::vector<float> source = numbersOf(frame.at("sourceSize").asString());
            ASSERT_EQ(r.size(), 4u) << name;
            ASSERT_EQ(source.size(), 2u) << name;
            // The key may be left out, which means not rotated.
            const bool rotated = frame.count("rotated") && frame.at("rotated").asBool();
            const int x = static_cast<int>(r[0]), y = static_cast<int>(r[1]);
            // A rotated frame lies on its side in the picture while its stored size is the upright
            // one. {{10,20},{30,50}} then covers 50 by 30 pixels from (10,20), so width and height
            // change places before the bounds are checked.
            const int w = static_cast<int>(rotated ? r[3] : r[2]), h = static_cast<int>(rotated ? r[2] : r[3]);
            EXPECT_TRUE(w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= texture->getPixelsWide() &&
                        y + h <= texture->getPixelsHigh())
                << name << " {" << x << "," << y << "," << w << "," << h << "} is outside " << picture;
            // Both sizes are upright here, so the stored numbers are compared and not the swapped
            // ones.
            EXPECT_TRUE(r[2] <= source[0] && r[3] <= source[1]) << name << " is larger than its untrimmed size";
            EXPECT_GT(inkIn(*texture, x, y, w, h), 0) << name << " is fully transparent";
        }
    }
}

TEST_F(ResourceNames, everyBitmapFontPageIsBesideItsFontAndHoldsItsGlyphs) {
    const fs::path pictures = fs::path(testsupport::resourcesDir()) / "iphone-hd";
    int fonts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(pictures)) {
        if (entry.path().extension() != ".fnt") continue;
        ++fonts;
        const std::string font = fs::relative(entry.path(), pictures).generic_string();
        SCOPED_TRACE(font);
        std::istringstream lines(readFile(entry.path()));
        // Pages by the id the font gives them. The file is read in one pass, so a page line has to
        // come before the glyphs that refer to it.
        std::map<int, engine::RefPtr<engine::Texture2D>> pages;
        std::string line;
        static const std::regex kPage(R"(^page id=(\d+) file="([^"]+)\")");
        // Captures id, x, y, width, height and page in that order; the indexes into m below depend
        // on it.
        static const std::regex kChar(R"(^char id=(\d+) x=(\d+) y=(\d+) width=(\d+) height=(\d+) .*page=(\d+))");
        std::smatch m;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, m, kPage)) {
                const fs::path page = entry.path().parent_path() / m[2].str();
                ASSERT_TRUE(fs::exists(page)) << m[2] << " is not beside the font";
                pages[std::stoi(m[1])] = engine::Texture2D::createWithFile(page.string());
                ASSERT_TRUE(pages[std::stoi(m[1])]) << m[2];
            } else if (std::regex_search(line, m, kChar)) {
                auto page = pages.find(std::stoi(m[6]));
                ASSERT_TRUE(page != pages.end()) << "glyph " << m[1] << " is on a page the font does not list";
                const int x = std::stoi(m[2]), y = std::stoi(m[3]), w = std::stoi(m[4]), h = std::stoi(m[5]);
                EXPECT_TRUE(x + w <= page->second->getPixelsWide() && y + h <= page->second->getPixelsHigh())
                    << "glyph " << m[1] << " lies outside its page";
                // Code 32 is the space, which has no ink, and a glyph without width or height has
                // nothing to draw.
                if (w > 0 && h > 0 && m[1] != "32") {
                    EXPECT_GT(inkIn(*page->second, x, y, w, h), 0) << "glyph " << m[1] << " is blank";
                }
            }
        }
        EXPECT_FALSE(pages.empty()) << "no page";
    }
    // Guards against a pass with nothing checked, should the folder hold no fonts.
    EXPECT_GT(fonts, 0);
}

// The game's own reader takes every layout at the board size the level is played at: no fallback, no
// row or value that does not fit, and tiles that pair up.
TEST_F(ResourceNames, everyLevelLayoutReadsThroughTheGamesReaderAtItsBoardSize) {
    for (int level = 1; level <= 160; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const nubo::LevelParameters board = nubo::LevelParameters::forLevel(0, level);
        const std::string text = files.getStringFromFile(nubo::LevelLayout::fileName(level));
        ASSERT_FALSE(text.empty()) << nubo::LevelLayout::fileName(level);
        // Made after the file has been read, so what it holds comes from the layout and its
        // reader. Any line at all fails the test, even when parse returns true.
        testsupport::LogCapture log;
        // Columns come first, then rows.
        nubo::LevelLayout layout(board.columns(), board.rows());
        EXPECT_TRUE(layout.parse(text));
        EXPECT_TRUE(log.lines().empty()) << log.joined();
        EXPECT_GT(layout.tileCount(), 0);
        EXPECT_EQ(layout.tileCount() % 2, 0);
    }
}

}  // namespace
