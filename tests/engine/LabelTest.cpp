// Labels: TrueType text (colour, outline, wrapping, alignment, Vietnamese letters) and bitmap fonts,
// measured and drawn into the headless frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "support/LogCapture.h"
#include "support/RenderFixture.h"

using namespace engine;

namespace {

// An absolute path on the machine running the tests, unlike the bitmap fonts below, which are
// written into the test's own folder.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Starts with the minimum above the maximum, so the first match sets all four extents. With no
// match they keep these values, and a check such as maxX <= 200 passes on nothing, so look at
// count as well.
struct Ink {
    int count = 0;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

class LabelTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
    }
    // Pixels within a design rectangle that match, and their extent (design points).
    Ink inkIn(const Rect& area, const std::function<bool(const Color4B&)>& match) const {
        Ink ink;
        // Samples at half points, one per design point: a width of 120 from x = 100 gives 100.5 to
        // 219.5. The extents are therefore sample centres, up to half a point inside the true edge
        // of the ink.
        for (float y = area.minY() + 0.5f; y < area.maxY(); y += 1) {
            for (float x = area.minX() + 0.5f; x < area.maxX(); x += 1) {
                if (!match(probe(x, y))) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
        }
        return ink;
    }
    // Relies on the black background. The threshold of 80 leaves out the faintest smoothed edge
    // pixels, and alpha is not looked at.
    static bool lit(const Color4B& c) { return c.r > 80 || c.g > 80 || c.b > 80; }
    // Anchors at the lower left corner, so the content box spans x to x + width and y to y +
    // height, and tests can derive probe areas from it. The scene holds the label afterwards,
    // which keeps the returned raw pointer usable.
    Label* place(RefPtr<Label> label, float x, float y) {
        label->setAnchorPoint({0, 0});
        label->setPosition(x, y);
        scene->addChild(label);
        return label.get();
    }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(LabelTest, TrueTypeTextHasInkInItsColourWithinItsContentSize) {
    Label* label = place(Label::createWithTTF("Hello", kFont, 40), 100, 300);
    label->setTextColor({255, 0, 0, 255});
    Size s = label->getContentSize();
    EXPECT_GT(s.width, 60);
    EXPECT_NEAR(s.height, label->getLineHeight(), 1);
    EXPECT_TRUE(label->isFontReady());
    render();
    // The area reaches 10 points beyond the content box on every side, so ink spilling out of the
    // box would show in the extents checked below.
    Ink red = inkIn(Rect(90, 290, s.width + 20, s.height + 20), [](const Color4B& c) { return c.r > 200 && c.g < 60; });
    EXPECT_GT(red.count, 200);
    EXPECT_GE(red.minX, 100);
    EXPECT_LE(red.maxX, 100 + s.width);
    EXPECT_GE(red.minY, 300);
    EXPECT_LE(red.maxY, 300 + s.height);
    // Smoothed edges fade from red to black and leave green and blue low, so a single match here
    // means the text colour was not applied cleanly.
    Ink other = inkIn(Rect(90, 290, s.width + 20, s.height + 20), [](const Color4B& c) { return c.g > 80 || c.b > 80; });
    EXPECT_EQ(other.count, 0);
}

TEST_F(LabelTest, OutlineSurroundsTheGlyphsInItsOwnColour) {
    Label* plain = place(Label::createWithTTF("O", kFont, 60), 100, 300);
    Label* ringed = place(Label::createWithTTF("O", kFont, 60), 300, 300);
    // Black letters on the black background hide the fill, which leaves the green outline as the
    // visible ink.
    ringed->setTextColor({0, 0, 0, 255});
    ringed->enableOutline({0, 255, 0, 255}, 3);
    // An outline of 3 adds 3 points on each side, so both width and height grow by 6.
    EXPECT_NEAR(ringed->getContentSize().width, plain->getContentSize().width + 6, 1);
    EXPECT_NEAR(ringed->getContentSize().height, plain->getContentSize().height + 6, 1);
    render();
    Ink green = inkIn(Rect(300, 300, ringed->getContentSize().width, ringed->getContentSize().height),
                      [](const Color4B& c) { return c.g > 200 && c.r < 60; });
    EXPECT_GT(green.count, 300);
    // The ring is hollow: the letter's middle shows the background.
    float cx = 300 + ringed->getContentSize().width / 2, cy = 300 + ringed->getContentSize().height / 2;
    EXPECT_FALSE(lit(probe(cx, cy)));
}

TEST_F(LabelTest, DimensionsWrapWordsAndAlignTheBlock) {
    const std::string text = "one two three four five six";
    Label* wrapped = place(Label::createWithTTF(text, kFont, 20, Size(120, 200), TextHAlignment::RIGHT,
                                                TextVAlignment::BOTTOM), 100, 100);
    EXPECT_EQ(wrapped->getContentSize(), Size(120, 200));
    ASSERT_GE(wrapped->getLines().size(), 3u);
    std::string joined;
    // Joining with single spaces gives back the text only if each break used up one space and no
    // word was cut or lost.
    for (const auto& l : wrapped->getLines()) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, text) << "breaking only at spaces keeps every word";

    // A height of 0 leaves the height open: it follows the number of wrapped lines, while the
    // width stays at the 120 asked for.
    Label* widthOnly = place(Label::createWithTTF(text, kFont, 20, Size(120, 0)), 400, 100);
    EXPECT_EQ(widthOnly->getContentSize().width, 120);
    EXPECT_NEAR(widthOnly->getContentSize().height, widthOnly->getLineHeight() * widthOnly->getLines().size(), 1);

    Label* longWord = place(Label::createWithTTF("abcdefghijklmnopqrstuvwxyz", kFont, 20, Size(60, 0)), 700, 100);
    EXPECT_GE(longWord->getLines().size(), 3u) << "a word wider than the line breaks between letters";
    render();
    // Right and bottom alignment: ink hugs the right and bottom edges of the 120 x 200 box.
    Ink ink = inkIn(Rect(100, 100, 120, 200), lit);
    // The box spans x 100 to 220 and y 100 to 300. Some ink must lie past x = 212 and some below y
    // = 108, and none may reach y = 240.
    EXPECT_GT(ink.maxX, 100 + 120 - 8);
    EXPECT_LT(ink.minY, 100 + 8);
    EXPECT_LT(ink.maxY, 100 + 200 - 60) << "the top of the box stays empty";
}

TEST_F(LabelTest, CentredLinesAndChangingTextResizeTheLabel) {
    Label* label = place(Label::createWithTTF("x", kFont, 30), 100, 100);
    float narrow = label->getContentSize().width;
    label->setString("xxxxxxxx");
    // Eight letters against a factor of six leaves slack, so the check does not hang on exact
    // letter spacing.
    EXPECT_GT(label->getContentSize().width, narrow * 6);
    EXPECT_EQ(label->getString(), "xxxxxxxx");
    label->setString("x\nxxxxxxxx");
    EXPECT_EQ(label->getLines().size(), 2u);
    EXPECT_NEAR(label->getContentSize().height, 2 * label->getLineHeight(), 1);
    label->setAlignment(TextHAlignment::CENTER);
    render();
    // The short top line sits in the middle.
    float h = label->getContentSize().height, w = label->getContentSize().width;
    // y grows upwards, so the first of the two lines fills the upper half of the box. Probing just
    // that half keeps the long second line out of the measured extent.
    Ink top = inkIn(Rect(100, 100 + h / 2, w, h / 2), lit);
    EXPECT_NEAR((top.minX + top.maxX) / 2, 100 + w / 2, 3);
    // Emptying the text must also drop the size left from the two lines before it.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(LabelTest, VietnameseLettersDrawTheirMarks) {
    Label* plain = place(Label::createWithTTF("e", kFont, 60), 100, 300);
    Label* marked = place(Label::createWithTTF("ệ", kFont, 60), 300, 300);
    Label* phrase = place(Label::createWithTTF("Xin chào Việt Nam, đường phố", kFont, 30), 100, 100);
    EXPECT_GT(phrase->getContentSize().width, 300);
    render();
    Ink e = inkIn(Rect(100, 300, plain->getContentSize().width, plain->getContentSize().height), lit);
    // Both labels use the same font size and stand at y = 300, so their vertical extents can be
    // compared directly.
    Ink dotted = inkIn(Rect(300, 300, marked->getContentSize().width, marked->getContentSize().height), lit);
    // Has to stop the test: with no ink, e.maxY would be -1e9 and e.minY 1e9, and the two mark
    // checks below would pass for almost any picture.
    ASSERT_GT(e.count, 50);
    EXPECT_GT(dotted.maxY, e.maxY + 4) << "a circumflex above";
    EXPECT_LT(dotted.minY, e.minY - 4) << "a dot below";
    EXPECT_GT(dotted.count, e.count);
    Ink words = inkIn(Rect(100, 100, phrase->getContentSize().width, phrase->getContentSize().height), lit);
    EXPECT_GT(words.count, 500);
}

TEST_F(LabelTest, BitmapFontsPlaceGlyphPicturesFromTheirPages) {
    // Page: "A" is a red 10 x 12 block at (0, 0); "B" a green 8 x 12 block at (10, 0).
    std::filesystem::create_directories(dir.file("fonts/pages"));
    // Four bytes per pixel, all zero, so whatever is not painted below stays fully transparent.
    std::vector<uint8_t> page(32 * 16 * 4, 0);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 18; ++x) {
            uint8_t* p = &page[(y * 32 + x) * 4];
            // Picks the channel by column: x 0 to 9 sets byte 0 (red), x 10 to 17 sets byte 1
            // (green).
            p[x < 10 ? 0 : 1] = 255;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(Texture2D::createWithRGBA(page.data(), 32, 16)->saveToFile(dir.file("fonts/pages/digits.png")));
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // label reads it. The page name inside it is relative to the .fnt file's folder: fonts/ plus
    // pages/digits.png.
    std::ofstream(dir.file("fonts/text 2-export.fnt"))
        << "info face=\"Test Face\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1\n"
           "common lineHeight=16 base=13 scaleW=32 scaleH=16 pages=1 packed=0\n"
           "page id=0 file=\"pages/digits.png\"\n"
           "chars count=3\n"
           "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0 chnl=15\n"
           "char id=66 x=10 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
           "kerning first=65 second=66 amount=-1\n";
    Label* label = place(Label::createWithBMFont("fonts/text 2-export.fnt", "AB\nB"), 100, 100);
    EXPECT_EQ(label->getContentSize(), Size(20, 32));  // 11 - 1 + 10 wide, two lines of 16
    // "A" is 11 wide and "AB" 20, so right alignment moves the top line by 9 and its "A" covers x
    // 309 to 319.
    Label* right = place(Label::createWithBMFont("fonts/text 2-export.fnt", "A\nAB", TextHAlignment::RIGHT), 300, 100);
    right->setTextColor({255, 255, 255, 128});
    render();
    // Line 1 top at y = 132; "A" spans x 100..110, y 132-2-12 = 118 .. 130.
    EXPECT_EQ(probe(105, 124), Color4B(255, 0, 0, 255));
    EXPECT_EQ(probe(115, 124), Color4B(0, 255, 0, 255));  // B at pen 10 + xoffset 1
    EXPECT_EQ(probe(105, 131), Color4B(0, 0, 0, 255));    // the 2-pixel offset from the line's top
    EXPECT_EQ(probe(105, 108), Color4B(0, 255, 0, 255));  // line 2: "B" at x 101..109
    // Right-aligned: the one-letter top line ends where the two-letter line ends (x 300 + 20).
    EXPECT_EQ(probe(300 + 20 - 11 + 5, 124), Color4B(128, 0, 0, 255));
    EXPECT_EQ(probe(302, 124), Color4B(0, 0, 0, 255));
}

TEST_F(LabelTest, MissingFontsAndPagesLogAndDrawNothing) {
    // Character 49 is the digit 1 with an advance of 9, so "111" measures 3 * 9 = 27 by one line
    // of 20.
    std::ofstream(dir.file("nopage.fnt")) << "common lineHeight=20 base=16\npage id=0 file=\"gone.png\"\n"
                                             "char id=49 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=9 page=0\n";
    std::ofstream(dir.file("junk.fnt")) << "this is no font\n";
    std::ofstream(dir.file("junk.ttf")) << "not a font either";
    // Must exist before the labels are made, or messages logged while their fonts load would be
    // missed.
    testsupport::LogCapture logs;
    auto noTtf = Label::createWithTTF("text", "fonts/none.ttf", 20);
    auto junkTtf = Label::createWithTTF("text", "junk.ttf", 20, Size(50, 30));
    auto noFnt = Label::createWithBMFont("none.fnt", "123");
    auto junkFnt = Label::createWithBMFont("junk.fnt", "123");
    auto noPage = Label::createWithBMFont("nopage.fnt", "111");
    EXPECT_EQ(noTtf->getContentSize(), Size(0, 0));
    EXPECT_FALSE(noTtf->isFontReady());
    EXPECT_EQ(junkTtf->getContentSize(), Size(50, 30)) << "the dimensions still hold";
    EXPECT_EQ(noFnt->getContentSize(), Size(0, 0));
    EXPECT_EQ(junkFnt->getContentSize(), Size(0, 0));
    EXPECT_EQ(noPage->getContentSize(), Size(27, 20)) << "laid out from the .fnt even without its picture";
    EXPECT_EQ(noTtf->getString(), "text");
    for (const char* name : {"none.ttf", "junk.ttf", "none.fnt", "junk.fnt", "gone.png"}) {
        EXPECT_TRUE(logs.contains(name)) << name;
    }
    // All five stand on the same spot, so one probe area covers them together.
    for (auto* l : {noTtf.get(), junkTtf.get(), noFnt.get(), junkFnt.get(), noPage.get()}) place(l, 100, 100);
    // Changing the text of a label whose font failed to load must be harmless and still draw
    // nothing.
    noTtf->setString("still fine");
    render();
    EXPECT_EQ(inkIn(Rect(90, 90, 100, 60), lit).count, 0);
}
