// The contact sheet of the main atlas, drawn headless into a temporary folder: real PNG pages with the
// pictures on them, and nothing the sheet found wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "support/TempDir.h"
#include "tools/contact-sheet/ContactSheet.h"

namespace {

class ContactSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.reset();
        files.setResourceRoot(testsupport::resourcesDir());
        files.setSearchPaths({"iphone-hd", "Sound"});
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        files.reset();
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    testsupport::TempDir dir;
};

TEST_F(ContactSheetTest, drawsTheMainAtlasIntoPagesThatShowItsPictures) {
    contactsheet::SheetOptions options;
    options.outDir = dir.file("sheet");
    std::vector<std::string> pages;
    {
        contactsheet::ContactSheet sheet(options);
        ASSERT_TRUE(sheet.isReady());
        pages = sheet.drawAtlas("nubo_connect.plist");
        for (const std::string& problem : sheet.problems()) ADD_FAILURE() << problem;
    }
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        // The last page holds what is left over, maybe only a few pictures.
        const size_t fewest = page == pages.back() ? 100u : 200u;
        ASSERT_TRUE(std::filesystem::exists(page));
        auto png = engine::Texture2D::createWithFile(page);
        ASSERT_TRUE(png);
        ASSERT_EQ(png->getPixelsWide(), options.columns * options.cellWidth);
        // Not blank: many colours, as pictures have, not the few of the page, cells, outlines and names.
        std::set<int> colours;
        for (int y = 0; y < png->getPixelsHigh(); y += 3) {
            for (int x = 0; x < png->getPixelsWide(); x += 3) {
                const engine::Color4B c = png->getPixel(x, y);
                colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
            }
        }
        EXPECT_GT(colours.size(), fewest);
    }
}

}  // namespace
