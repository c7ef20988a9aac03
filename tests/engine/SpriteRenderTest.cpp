// Sprites, atlas frames, nine-slice sprites and colour layers drawn into the headless frame and read
// back pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/RenderFixture.h"

using namespace engine;
using namespace testsupport::colors;

namespace {


// Fixture whose picture has a different colour in each quadrant, so one probe per corner tells
// where a flip, a turn or a frame lookup put that corner.
class SpriteRenderTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        // top-left red, top-right green, bottom-left blue, bottom-right white
        testsupport::writeQuadrants(dir.file("quad.png"), 40, 40, kRed, kGreen, kBlue, kWhite);
    }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(SpriteRenderTest, SpriteFromFileDrawsAtItsAnchoredPosition) {
    auto s = Sprite::create("quad.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    s->setPosition(100, 100);  // anchor (0.5, 0.5): covers 80..120
    scene->addChild(s);
    render();
    // The picture's top row lands at the higher y. Each probe sits 5 points inside a corner, and
    // the two black ones sit 2 points outside the left and right edges.
    expectPixel(85, 115, kRed);
    expectPixel(115, 115, kGreen);
    expectPixel(85, 85, kBlue);
    expectPixel(115, 85, kWhite);
    expectPixel(78, 100, kBlack);
    expectPixel(122, 100, kBlack);
}

// Draws five sprites in one frame, 200 points apart so that none overlaps its neighbour, then
// probes corners that would have another colour if the transform were left out.
TEST_F(SpriteRenderTest, FlipsScaleRotationTintAndOpacity) {
    auto flipped = Sprite::create("quad.png");
    flipped->setFlippedX(true);
    flipped->setPosition(100, 100);
    scene->addChild(flipped);

    auto doubled = Sprite::create("quad.png");
    // Scaling works about the anchor, so the sprite grows evenly around (300, 100) and its centre
    // does not move.
    doubled->setScale(2);
    doubled->setPosition(300, 100);  // 260..340
    scene->addChild(doubled);

    auto turned = Sprite::create("quad.png");
    turned->setRotation(90);  // clockwise: the top-left quadrant goes to the top right
    turned->setPosition(500, 100);
    scene->addChild(turned);

    auto tinted = Sprite::create("quad.png");
    tinted->setColor({255, 0, 0});
    // White times the red tint is (255, 0, 0), and 128 / 255 of that over black gives 128. Green
    // has no red part, so it tints to black.
    tinted->setOpacity(128);
    tinted->setPosition(700, 100);
    scene->addChild(tinted);

    auto upside = Sprite::create("quad.png");
    upside->setFlippedY(true);
    upside->setPosition(900, 100);
    scene->addChild(upside);
    render();

    expectPixel(85, 115, kGreen);
    expectPixel(115, 115, kRed);
    expectPixel(265, 135, kRed);
    expectPixel(335, 65, kWhite);
    // The other corners follow the same quarter turn: blue moves from bottom left to top left, and
    // green from top right to bottom right.
    expectPixel(515, 115, kRed);
    expectPixel(485, 115, kBlue);
    expectPixel(515, 85, kGreen);
    expectPixel(715, 85, {128, 0, 0, 255}, 4);  // white tinted red at half opacity over black
    expectPixel(715, 115, {0, 0, 0, 255}, 4);   // green tinted red is black
    // A vertical flip swaps the rows but not the columns: blue, from the bottom left, is now at
    // the top left, and green at the bottom right.
    expectPixel(885, 115, kBlue);
    expectPixel(915, 85, kGreen);
}

TEST_F(SpriteRenderTest, OpacityCascadesAndInvisibleSubtreesDrawNothing) {
    auto parent = Sprite::create("quad.png");
    parent->setPosition(100, 100);
    parent->setOpacity(0);
    auto child = Sprite::create("quad.png");
    child->setPosition(100, 20);  // in the parent's space
    parent->addChild(child);
    scene->addChild(parent);
    auto hidden = Sprite::create("quad.png");
    hidden->setPosition(300, 100);
    hidden->setVisible(false);
    scene->addChild(hidden);
    render();
    // This point would be blue, the bottom-left quadrant, if the parent were drawn.
    expectPixel(85, 85, kBlack);
    expectPixel(165, 20, kBlack);
    // The hidden sprite would cover x = 280..320, so this point would be blue too if visibility
    // were ignored.
    expectPixel(285, 85, kBlack);
}

TEST_F(SpriteRenderTest, AtlasFramesIncludingTurnedAndTrimmedOnes) {
    // Atlas 64 x 32: frame "plain" is the 16 x 16 square at (0, 0) (quadrants). Frame "turned" is a
    // 16 x 8 picture (left half red, right half blue) stored a quarter turn clockwise at (32, 0), so it
    // covers 8 x 16 pixels there: its left half (red) is the region's top half.
    std::vector<uint8_t> atlas(64 * 32 * 4, 0);
    // Writes one RGBA pixel, with rows counted from the top as in the picture file. Pixel (32, 0),
    // the first of the turned frame, starts at byte 32 * 4 = 128.
    auto put = [&](int x, int y, Color4B c) {
        size_t i = (y * 64 + x) * 4;
        atlas[i] = c.r, atlas[i + 1] = c.g, atlas[i + 2] = c.b, atlas[i + 3] = c.a;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) put(x, y, y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
    // The turned picture as stored: 8 wide and 16 high, red above blue.
    for (int y = 0; y < 16; ++y)
        for (int x = 32; x < 40; ++x) put(x, y, y < 8 ? kRed : kBlue);
    // Neither the picture nor the plist could be written below without this directory, since
    // opening a file stream does not create one.
    std::filesystem::create_directories(dir.file("pack"));
    ASSERT_TRUE(Texture2D::createWithRGBA(atlas.data(), 64, 32)->saveToFile(dir.file("pack/atlas.png")));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the cache reads it. Frame sizes are given unturned: {16,8} with rotated set means 8 x
    // 16 pixels in the atlas. The trimmed frame reuses the region of the plain one but declares a
    // larger source size and an offset. The texture is named without its directory, so it has to
    // be found next to the plist.
    std::ofstream(dir.file("pack/atlas.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>plain.png</key><dict>
   <key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{16,16}}</string>
   <key>sourceSize</key><string>{16,16}</string></dict>
  <key>turned.png</key><dict>
   <key>frame</key><string>{{32,0},{16,8}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{16,8}}</string>
   <key>sourceSize</key><string>{16,8}</string></dict>
  <key>trimmed.png</key><dict>
   <key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{-7,2}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,6},{16,16}}</string>
   <key>sourceSize</key><string>{30,24}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>atlas.png</string><key>realTextureFileName</key><string>atlas.png</string>
  <key>size</key><string>{64,32}</string></dict>
</dict></plist>)";
    auto& frames = SpriteFrameCache::getInstance();
    // The result is the number of frames added, one for each entry under the frames key.
    EXPECT_EQ(frames.addSpriteFramesWithFile("pack/atlas.plist"), 3u);
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("pack/atlas.plist"));

    auto plain = Sprite::createWithSpriteFrameName("plain.png");
    plain->setAnchorPoint({0, 0});
    plain->setPosition(100, 100);
    auto turned = Sprite::createWithSpriteFrameName("turned.png");
    // The size is that of the upright picture, not of the 8 x 16 region in the atlas.
    EXPECT_EQ(turned->getContentSize(), Size(16, 8));
    turned->setAnchorPoint({0, 0});
    turned->setPosition(200, 100);
    auto trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_EQ(trimmed->getContentSize(), Size(30, 24)) << "content size is the untrimmed size";
    trimmed->setAnchorPoint({0, 0});
    trimmed->setPosition(300, 100);
    scene->addChild(plain);
    scene->addChild(turned);
    scene->addChild(trimmed);
    render();
    expectPixel(102, 114, kRed);
    expectPixel(114, 102, kWhite);
    // Drawn upright the frame covers x = 200..216 and y = 100..108, red up to x = 208 and blue
    // after it. Drawn as stored, it would be only 8 wide and leave x = 213 black.
    expectPixel(203, 104, kRed);
    expectPixel(213, 104, kBlue);
    // trimmed: picture at x = (30-16)/2 - 7 = 0, y = (24-16)/2 + 2 = 6 inside the 30 x 24 box
    expectPixel(301, 107, kBlue);
    // The picture covers x = 300..316 and y = 106..122, so this is its green top-right corner. The
    // two black probes fall in the trimmed margin, below the picture and to its right, yet inside
    // the 30 x 24 box.
    expectPixel(314, 121, kGreen);
    expectPixel(301, 104, kBlack);
    expectPixel(318, 110, kBlack);
}

TEST_F(SpriteRenderTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // 30 x 30: a 5-pixel red border around a green centre; caps of 5 pixels each side.
    testsupport::writePicture(dir.file("panel.png"), 30, 30, kGreen, 5, kRed);
    // The rectangle is the part that stretches. Starting at 5 and 20 long, it leaves 30 - 5 - 20 =
    // 5 pixels for the far caps as well.
    auto panel = Scale9Sprite::create("panel.png", Rect(5, 5, 20, 20));
    EXPECT_EQ(panel->getContentSize(), Size(30, 30));
    // The middle grows from 20 x 20 to 190 x 90 while the caps stay 5 wide. Stretching the whole
    // picture would widen the left border to 5 * 200 / 30, about 33, and the green probe at x =
    // 106 would then be red.
    panel->setPreferredSize({200, 100});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(100, 100);
    scene->addChild(panel);
    render();
    expectPixel(102, 150, kRed);    // left edge: still 5 wide
    expectPixel(106, 150, kGreen);
    expectPixel(294, 150, kGreen);
    expectPixel(298, 150, kRed);
    expectPixel(200, 102, kRed);
    expectPixel(200, 106, kGreen);
    expectPixel(200, 198, kRed);
    expectPixel(302, 150, kBlack);
}

TEST_F(SpriteRenderTest, NineSlicePiecesMeetWithoutAGapAtFractionalPlaces) {
    // Scaled by a fraction and placed between pixels, the stretched middle and the caps must still
    // share their edges: no background pixel may show through anywhere along a row or a column.
    testsupport::writePicture(dir.file("panel.png"), 30, 30, kGreen, 5, kRed);
    auto panel = Scale9Sprite::create("panel.png", Rect(5, 5, 20, 20));
    // At scale 1.37 the panel spans about x = 100.4..375.2 and y = 100.7..238.1, and the left cap
    // ends near x = 107.25, so its seams fall between whole pixels.
    panel->setPreferredSize({200.6f, 100.3f});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(100.4f, 100.7f);
    panel->setScale(1.37f);
    scene->addChild(panel);
    render();
    const float width = 200.6f * 1.37f, height = 100.3f * 1.37f;
    // Walks the middle row across both vertical seams, staying almost 2 points inside the outer
    // edges, where a partly covered pixel could look dark. The panel is red and green only, so a
    // near-black pixel means the background shows through.
    for (float x = 102.0f; x < 100.4f + width - 2.0f; x += 1.0f) {
        // An assert ends the test at the first gap instead of reporting one failure per pixel.
        ASSERT_FALSE(testsupport::colorNear(probe(x, 100.7f + height / 2), kBlack)) << "gap at x = " << x;
    }
    for (float y = 103.0f; y < 100.7f + height - 2.0f; y += 1.0f) {
        ASSERT_FALSE(testsupport::colorNear(probe(100.4f + width / 2, y), kBlack)) << "gap at y = " << y;
    }
}

TEST_F(SpriteRenderTest, ColourLayersFillTheirSizeAndBlend) {
    auto back = LayerColor::create({0, 0, 255, 255});
    EXPECT_EQ(back->getContentSize(), Size(1136, 640)) << "a colour layer fills the visible size by default";
    scene->addChild(back);
    // Added after the blue layer and so drawn over it. Alpha 128 gives red 128 and leaves 255 -
    // 128 = 127 of the blue.
    auto dim = LayerColor::create({255, 0, 0, 128}, 100, 50);
    dim->setPosition(10, 10);
    scene->addChild(dim);
    render();
    expectPixel(500, 500, kBlue);
    expectPixel(50, 30, {128, 0, 127, 255}, 3);
    expectPixel(115, 30, kBlue);
}

TEST_F(SpriteRenderTest, MissingPicturesAndFramesGiveEmptySpritesThatSayWhy) {
    // Has to exist before the sprites are made, because their messages are logged during creation.
    testsupport::LogCapture logs;
    auto noFile = Sprite::create("none.png");
    auto noFrame = Sprite::createWithSpriteFrameName("ghost.png");
    auto noPanel = Scale9Sprite::createWithSpriteFrameName("ghost-panel.png");
    auto holder = Sprite::create();
    holder->setContentSize({50, 60});
    // Failed lookups still return a usable object, of size zero, so callers can place it or add it
    // without a null check.
    EXPECT_EQ(noFile->getContentSize(), Size(0, 0));
    EXPECT_EQ(noFrame->getContentSize(), Size(0, 0));
    EXPECT_EQ(noPanel->getContentSize(), Size(0, 0));
    // A sprite made without a picture keeps the size it is given and can serve as a plain
    // container.
    EXPECT_EQ(holder->getContentSize(), Size(50, 60));
    EXPECT_TRUE(logs.contains("none.png"));
    EXPECT_TRUE(logs.contains("ghost.png"));
    EXPECT_TRUE(logs.contains("ghost-panel.png"));

    // An atlas whose picture is missing still gives frames of their declared size.
    std::ofstream(dir.file("lost.plist")) << R"(<plist version="1.0"><dict><key>frames</key><dict>
      <key>a.png</key><dict><key>frame</key><string>{{0,0},{12,7}}</string><key>rotated</key><false/>
      <key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{12,7}</string></dict>
      <key>bad.png</key><dict><key>frame</key><string>{{0,0}}</string></dict></dict>
      <key>metadata</key><dict><key>format</key><integer>2</integer>
      <key>textureFileName</key><string>lost.png</string></dict></dict></plist>)";
    // The tags are left open, so the parse fails and the file must add no frames.
    std::ofstream(dir.file("corrupt.plist")) << "<plist><dict><key>frames</key>";
    // Only a.png counts. The frame string of bad.png has an origin but no size, so that entry is
    // skipped and logged by name while the rest of the file still loads.
    EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("lost.plist"), 1u);
    EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("corrupt.plist"), 0u);
    EXPECT_EQ(SpriteFrameCache::getInstance().addSpriteFramesWithFile("absent.plist"), 0u);
    EXPECT_TRUE(logs.contains("lost.png"));
    EXPECT_TRUE(logs.contains("bad.png"));
    EXPECT_TRUE(logs.contains("corrupt.plist"));
    EXPECT_TRUE(logs.contains("absent.plist"));
    auto sized = Sprite::createWithSpriteFrameName("a.png");
    // The size comes from the plist alone, as lost.png was not written to disk.
    EXPECT_EQ(sized->getContentSize(), Size(12, 7));

    sized->setPosition(100, 100);
    noFile->setPosition(200, 200);
    scene->addChild(sized);
    scene->addChild(noFile);
    scene->addChild(noFrame);
    scene->addChild(holder);
    render();  // draws nothing, crashes nothing
    // The 12 x 7 sprite is centred here, so black shows that a frame without its picture paints
    // nothing, not even a filler colour.
    expectPixel(100, 100, kBlack);
}
