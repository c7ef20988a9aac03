// Menus and widgets with real pictures, drawn into the headless frame and read back.
#include <gtest/gtest.h>

#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UIButton.h"
#include "engine/UIPageView.h"
#include "engine/UITextField.h"
#include "support/RenderFixture.h"

using namespace engine;
using namespace testsupport::colors;

namespace {


class WidgetRenderTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        // The three plain pictures share one size, 100 x 60, so when a widget swaps one for
        // another only the colour at a pixel changes, not the area it covers.
        testsupport::writePicture(dir.file("red.png"), 100, 60, kRed);
        testsupport::writePicture(dir.file("green.png"), 100, 60, kGreen);
        testsupport::writePicture(dir.file("blue.png"), 100, 60, kBlue);
        // A blue border round a white middle lets the page test tell a stretched corner from the
        // stretched centre.
        testsupport::writePicture(dir.file("page.png"), 30, 30, kWhite, 5, kBlue);
    }
    EventDispatcher& events() { return director.getEventDispatcher(); }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(WidgetRenderTest, SpriteMenuItemDrawsTheImageOfItsState) {
    // As the game's shrinking button builds it: the selected image at 0.95 with anchor (-0.025, -0.025).
    auto selected = Sprite::create("green.png");
    auto item = MenuItemSprite::create(Sprite::create("red.png"), selected, Sprite::create("blue.png"));
    selected->setScale(0.95f);
    // Both values are set after the item has taken the sprite, so the item has to leave them
    // alone. Worked through: the anchor offset is -0.025 * 100 * 0.95 = -2.375, which puts the
    // left edge at 150 + 2.375 = 152.375, and the width of 95 ends at 247.375.
    selected->setAnchorPoint({-0.025f, -0.025f});
    item->setPosition(200, 200);  // covers 150..250 x 170..230
    scene->addChild(Menu::create({item.get()}));
    EXPECT_EQ(item->getContentSize(), Size(100, 60));

    render();
    // Two units in from the item's corner at (150, 170): red here shows that the normal picture
    // fills the item at full size.
    expectPixel(152, 172, kRed);
    events().touchBegan(0, {200, 200});
    render();
    expectPixel(200, 200, kGreen);
    // The shrunken picture covers 152.4..247.4 x 171.4..228.4: a rim of the item is left bare.
    expectPixel(151, 200, kBlack);
    expectPixel(155, 175, kGreen);
    expectPixel(245, 225, kGreen);
    expectPixel(249, 200, kBlack);
    events().touchEnded(0, {200, 200});
    item->setEnabled(false);
    render();
    expectPixel(200, 200, kBlue);
}

TEST_F(WidgetRenderTest, ButtonFromFilesOrFramesShowsThePressedPicture) {
    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::create("green.png"), "pressed-frame.png");
    auto fromFiles = ui::Button::create("red.png", "green.png");
    // PLIST makes the names refer to the frame cache instead of files. The fixture writes no file
    // called pressed-frame.png, so the frame has to be in the cache before this line. The empty
    // third name gives no disabled picture.
    auto fromFrames = ui::Button::create("pressed-frame.png", "pressed-frame.png", "", ui::TextureResType::PLIST);
    EXPECT_EQ(fromFiles->getContentSize(), Size(100, 60));
    EXPECT_EQ(fromFrames->getContentSize(), Size(100, 60));
    fromFiles->setPosition(200, 200);
    fromFrames->setPosition(500, 200);
    auto lock = Sprite::create("blue.png");
    lock->setScale(0.2f);
    fromFiles->addChild(lock);
    // At scale 0.2 the lock is 20 x 12, and half of 100 x 60 puts it at the button's centre, so it
    // covers 190..210 x 194..206. The probes at x = 160 miss it and read the button's own picture.
    lock->setNormalizedPosition({0.5f, 0.5f});
    scene->addChild(fromFiles);
    scene->addChild(fromFrames);

    render();
    expectPixel(160, 200, kRed);
    expectPixel(200, 200, kBlue);  // the caller's child, over the picture
    expectPixel(500, 200, kGreen);
    events().touchBegan(0, {160, 200});
    render();
    expectPixel(160, 200, kGreen);
    events().touchEnded(0, {160, 200});
    render();
    expectPixel(160, 200, kRed);

    fromFrames->setTitleFontName(testsupport::resourcesDir() + "/iphone-hd/fonts/arial.ttf");
    fromFrames->setTitleFontSize(30);
    fromFrames->setTitleText("OK");
    // Asserted, not just expected, because the next line dereferences the node.
    ASSERT_NE(fromFrames->getTitleNode(), nullptr);
    EXPECT_GT(fromFrames->getTitleNode()->getContentSize().width, 0);
    // The title is held apart from the children, so callers that count or walk children do not
    // meet it.
    EXPECT_EQ(fromFrames->getChildrenCount(), 0u);
    // An empty text drops the title node altogether instead of keeping one with no width.
    fromFrames->setTitleText("");
    EXPECT_EQ(fromFrames->getTitleNode(), nullptr);
}

TEST_F(WidgetRenderTest, PageViewClipsItsPagesAndShowsTheSettledPage) {
    auto view = ui::PageView::create();
    view->setContentSize({300, 200});
    view->setPosition(100, 100);
    for (int i = 0; i < 2; ++i) {
        auto page = ui::Layout::create();
        view->addPage(page);
        page->setBackGroundImageScale9Enabled(true);
        page->setBackGroundImage("page.png");
        page->setClippingEnabled(true);
        auto marker = Sprite::create(i == 0 ? "red.png" : "green.png");
        // The page starts at x = 100, so the marker is centred at 390 on screen and spans
        // 340..440. The page and the view both end at 400: x = 380 shows the marker and x = 420
        // must not.
        marker->setPosition(290, 100);  // sticks out of the page's right edge
        page->addChild(marker);
    }
    scene->addChild(view);
    render();
    expectPixel(102, 102, kBlue);   // the nine-slice border, stretched to the page's corner
    expectPixel(200, 200, kWhite);  // its centre
    expectPixel(380, 200, kRed);
    expectPixel(420, 200, kBlack);  // beyond the page and the view: clipped

    view->scrollToPage(1);
    // Gives the scroll a full second to settle; the probes below hold only once the page has come
    // to rest.
    advance(1.0);
    render();
    // The second page's marker now shows exactly where the first page's did, so the scroll moved
    // by one whole page.
    expectPixel(380, 200, kGreen);
    expectPixel(120, 200, kWhite);
    // One pixel left of the view's edge at 100: nothing of either page may show here after the
    // scroll.
    expectPixel(99, 200, kBlack);
    saveShot("widget-page-view");
}

TEST_F(WidgetRenderTest, TextFieldMeasuresWhatItShows) {
    auto field = ui::TextField::create("name", testsupport::resourcesDir() + "/iphone-hd/fonts/arial.ttf", 24);
    field->setPosition(100, 300);
    scene->addChild(field);
    float placeholderWidth = field->getTextRenderer()->getContentSize().width;
    EXPECT_GT(placeholderWidth, 0);
    events().tap({100 + placeholderWidth / 2, 300});  // no size set: the text is the hit area
    // Typed text goes to the attached field, so the rest of the test means nothing unless the tap
    // attached it.
    ASSERT_TRUE(field->isAttached());
    // The bytes are UTF-8 with one three-byte and one two-byte character, so input beyond ASCII is
    // covered too.
    events().textInput("Nguy\xE1\xBB\x85n V\xC4\x83n");
    // Ten characters against the placeholder's four: the measured width has to follow the typed
    // text, not stay at the placeholder's.
    EXPECT_GT(field->getTextRenderer()->getContentSize().width, placeholderWidth);
    render();
    saveShot("widget-text-field");
}
