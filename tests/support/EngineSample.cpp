/*
 * Writes a small set of pictures, an atlas, a bitmap font and a particle file, builds a scene that
 * uses them across many node types, and compares a drawn frame with what that scene should show.
 * The constructor writes the files and points the file lookup at their folder, so buildScene can
 * load them by short names. While it places nodes, buildScene records probes: a point in design
 * units, the colour wanted there and a tolerance. The check reads those points from the frame, so
 * it needs buildScene to have run first, and whoever moves or recolours a node must adjust its
 * probes too.
 */
#include "support/EngineSample.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Animate.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ParticleSystemQuad.h"
#include "engine/ProgressTimer.h"
#include "engine/PropertyList.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/UIButton.h"
#include "engine/UILayout.h"
#include "engine/UIPageView.h"
#include "engine/UIScrollView.h"
#include "engine/SpriteFrameCache.h"
#include "support/RenderFixture.h"

namespace testsupport {

using namespace engine;

namespace {

// These colours are used both to draw and as the wanted values of the probes, so changing one here
// keeps the two sides in step. They need to stay far enough apart for the tolerances to tell them
// from each other.
const Color4B kBackground{40, 40, 48, 255};
const Color4B kOrange{255, 140, 0, 255};
const Color4B kGreen{0, 200, 80, 255};
const Color4B kWhite{255, 255, 255, 255};
const Color4B kRed{220, 30, 30, 255};
const Color4B kBlue{30, 60, 220, 255};
const Color4B kYellow{250, 220, 40, 255};

// A node that clips its children to its own box (what scroll views and layouts do).
class ClipBox : public Node {
public:
    static RefPtr<ClipBox> create(const Size& size) {
        RefPtr<ClipBox> box(new ClipBox());
        box->setContentSize(size);
        return box;
    }
    // The clip is found from two opposite corners of the box, which is enough for moves and scales
    // but not for a rotated node. The min and fabs calls keep the rectangle valid when a negative
    // scale swaps the corners. The base visit gets the parent's transform, not t, because it works
    // out this node's own transform itself. Each pushClip needs its popClip, so the early return
    // comes before both.
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) const override {
        if (!isVisible()) return;
        AffineTransform t = parentTransform.concat(getNodeToParentTransform());
        Vec2 a = t.apply({0, 0}), b = t.apply({getContentSize().width, getContentSize().height});
        renderer.pushClip(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
        Node::visit(renderer, parentTransform, parentOpacity);
        renderer.popClip();
    }
};

// The buffer must hold w * h * 4 bytes. Creating the parent folder here also serves the text files
// later written beside the pictures, since an output stream would not create it.
void writeRGBA(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto t = Texture2D::createWithRGBA(rgba.data(), w, h);
    if (t) t->saveToFile(path);
}

}  // namespace

EngineSample::EngineSample(const std::string& folder) : folder_(folder) {
    // File names are appended directly to the folder, so it must end in a slash. An empty folder
    // is left empty, which makes the names relative to the working directory.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    writeAssets();
    FileUtils::getInstance().setResourceRoot(folder_);
    FileUtils::getInstance().setSearchPaths({});
    Director::getInstance().getOpenGLView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::ShowAll);
}

void EngineSample::writeAssets() {
    writePicture(folder_ + "orange.png", 80, 80, kOrange);
    writePicture(folder_ + "white.png", 100, 100, kWhite);
    // The yellow border is 6 pixels wide, leaving a centre of 30 - 2 * 6 = 18 pixels, the same
    // rectangle that buildScene passes to the nine-slice sprite.
    writePicture(folder_ + "panel.png", 30, 30, kBlue, 6, kYellow);
    writePicture(folder_ + "photo.jpg", 64, 48, {90, 160, 200, 255});
    writeQuadrants(folder_ + "frame-a.png", 24, 24, kRed, kGreen, kBlue, kWhite);
    writeQuadrants(folder_ + "frame-b.png", 24, 24, kWhite, kBlue, kGreen, kRed);
    writePicture(folder_ + "fx/spark.png", 8, 8, kWhite);

    // Atlas: the quadrant picture stored a quarter turn clockwise at (0, 0) of a 32 x 32 page.
    std::vector<uint8_t> page(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Texture pixel (x, y) shows picture pixel (px, py) = (y, 31 - x) of a 32 x 32 quadrant picture.
            int px = y, py = 31 - x;
            // Texture pixel (31, 0) maps to picture pixel (0, 0) and is red; texture pixel (0, 0)
            // maps to (0, 31) and is blue. The picture's top left corner therefore sits at the
            // page's top right.
            Color4B c = py < 16 ? (px < 16 ? kRed : kGreen) : (px < 16 ? kBlue : kWhite);
            uint8_t* p = &page[(y * 32 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    writeRGBA(folder_ + "atlas/sample.png", 32, 32, page);
    // The rotated flag tells the loader to turn the frame back when drawing. The offset is zero
    // and the source size equals the frame size, so no trimmed margin comes into play.
    std::ofstream(folder_ + "atlas/sample.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>quad.png</key><dict>
   <key>frame</key><string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{32,32}}</string>
   <key>sourceSize</key><string>{32,32}</string></dict></dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sample.png</string><key>realTextureFileName</key><string>sample.png</string>
  <key>size</key><string>{32,32}</string></dict>
</dict></plist>)";

    // Bitmap font: digits 0-9, each a 10 x 14 yellow bar with a hole, on one page.
    std::vector<uint8_t> digits(128 * 16 * 4, 0);
    for (int d = 0; d < 10; ++d) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 10; ++x) {
                // The hole spans columns 3 to 6 and starts at row 3; its last row is 10 - d % 4,
                // so digit 0 ends at row 10 and digit 3 at row 7. Skipped pixels stay transparent
                // because the page starts as zeros.
                bool hole = x >= 3 && x < 7 && y >= 3 && y < 11 - (d % 4);
                if (hole) continue;
                // Digits start 12 pixels apart and are 10 wide, which leaves a gap of 2. The last
                // one begins at 9 * 12 = 108 and ends at 117, inside the 128-pixel page.
                uint8_t* p = &digits[(y * 128 + d * 12 + x) * 4];
                p[0] = kYellow.r, p[1] = kYellow.g, p[2] = kYellow.b, p[3] = 255;
            }
        }
    }
    writeRGBA(folder_ + "fonts/digits.png", 128, 16, digits);
    std::ofstream fnt(folder_ + "fonts/digits.fnt");
    fnt << "info face=\"Digits\" size=14\ncommon lineHeight=16 base=14 scaleW=128 scaleH=16 pages=1\n"
        << "page id=0 file=\"digits.png\"\nchars count=10\n";
    for (int d = 0; d < 10; ++d) {
        // The character ids are the ASCII codes from 48 for '0' to 57 for '9'. The x values must
        // match the d * 12 used to paint the page, or glyphs would be cut from the wrong place.
        fnt << "char id=" << (48 + d) << " x=" << d * 12 << " y=0 width=10 height=14 xoffset=0 yoffset=1 xadvance=12 page=0\n";
    }
    fnt.close();

    ValueMap fx;
    fx["maxParticles"] = 60;
    fx["duration"] = -1.0;
    fx["emitterType"] = 0;
    fx["angle"] = 90.0;
    fx["angleVariance"] = 30.0;
    fx["speed"] = 60.0;
    fx["speedVariance"] = 20.0;
    fx["gravityy"] = -20.0;
    fx["particleLifespan"] = 1.0;
    fx["particleLifespanVariance"] = 0.3;
    fx["startParticleSize"] = 10.0;
    fx["finishParticleSize"] = 2.0;
    fx["startColorRed"] = 1.0, fx["startColorGreen"] = 0.8, fx["startColorBlue"] = 0.2, fx["startColorAlpha"] = 1.0;
    fx["finishColorRed"] = 1.0, fx["finishColorGreen"] = 0.2, fx["finishColorBlue"] = 0.0, fx["finishColorAlpha"] = 0.0;
    fx["blendFuncSource"] = 770;
    fx["blendFuncDestination"] = 1;
    // The name has no folder although the picture was written as fx/spark.png: it is looked up
    // beside the plist that names it.
    fx["textureFileName"] = "spark.png";
    PropertyList::writeDictToFile(fx, folder_ + "fx/fountain.plist");
}

RefPtr<Scene> EngineSample::buildScene() {
    // Without this, building the scene twice would leave the first run's probes in the list and
    // report each mismatch twice.
    probes_.clear();
    auto scene = Scene::create();
    // The background goes in first so that later nodes cover it. A probe that wants kBackground
    // elsewhere therefore means that nothing may be drawn at that point.
    scene->addChild(LayerColor::create(kBackground));
    probes_.push_back({"background", {1100, 600}, kBackground, 2});

    auto sprite = Sprite::create("orange.png");
    sprite->setPosition(100, 540);
    scene->addChild(sprite);
    probes_.push_back({"sprite from a file", {100, 540}, kOrange, 2});

    auto photo = Sprite::create("photo.jpg");
    photo->setPosition(220, 540);
    scene->addChild(photo);
    // JPEG is lossy, so the colour read back may differ a little from the one written, hence the
    // wider tolerance.
    probes_.push_back({"JPEG sprite", {220, 540}, {90, 160, 200, 255}, 10});

    // The atlas must be loaded before the next line, which finds the frame by name in this cache.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("atlas/sample.plist");
    auto framed = Sprite::createWithSpriteFrameName("quad.png");
    framed->setScale(2);
    framed->setPosition(340, 540);  // 64 x 64 on screen: 308..372, 508..572
    scene->addChild(framed);
    // The probe lies 22 units left of and above the centre, which at scale 2 is 11 picture pixels,
    // inside the red quadrant. Drawn without the turn, the page would show blue here and green at
    // the opposite probe.
    probes_.push_back({"turned atlas frame, top left", {318, 562}, kRed, 2});
    probes_.push_back({"turned atlas frame, bottom right", {362, 518}, kWhite, 2});

    auto panel = Scale9Sprite::create("panel.png", Rect(6, 6, 18, 18));
    panel->setPreferredSize({260, 90});
    panel->setPosition(560, 540);  // 430..690, 495..585
    scene->addChild(panel);
    // The left border keeps its 6 units when the panel is stretched, covering x 430 to 436, so 433
    // is in its middle.
    probes_.push_back({"nine-slice border", {433, 540}, kYellow, 2});
    probes_.push_back({"nine-slice centre", {560, 540}, kBlue, 2});

    // The outline and the accented letters are part of the sample, and the font is read from a
    // system path, so the machine running this must have it there.
    auto title = Label::createWithTTF("Nubo Connect — Xin chào Việt Nam", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 32);
    title->setTextColor(kWhite);
    title->enableOutline({200, 0, 0, 255}, 2);
    title->setAnchorPoint({0, 0});
    title->setPosition(40, 400);
    scene->addChild(title);
    // Where the glyphs fall is not known in advance, so the title gets a box and an ink colour
    // instead of a probe. The anchor at the lower left makes the box start at the label's
    // position, and the size is taken after the outline is set.
    labelBox_ = Rect(40, 400, title->getContentSize().width, title->getContentSize().height);
    labelInk_ = kWhite;

    auto score = Label::createWithBMFont("fonts/digits.fnt", "2048", TextHAlignment::RIGHT);
    score->setAnchorPoint({1, 0});
    score->setPosition(1100, 400);  // 48 x 16: 1052..1100, 400..416
    scene->addChild(score);
    // The first glyph starts at x 1052 and its columns 0 to 2 are solid, so 1053 hits yellow to
    // the left of the hole.
    probes_.push_back({"bitmap label glyph", {1053, 408}, kYellow, 2});

    auto clip = ClipBox::create({100, 100});
    clip->setPosition(60, 200);
    auto wide = LayerColor::create(kGreen, 300, 100);  // wider than its clip
    clip->addChild(wide);
    scene->addChild(clip);
    // The clip ends at x 60 + 100 = 160, and the strip would run on to 360. The two probes sit 2
    // units either side of that edge.
    probes_.push_back({"inside the clip", {158, 250}, kGreen, 2});
    probes_.push_back({"past the clip edge", {162, 250}, kBackground, 2});

    auto ring = ProgressTimer::create(Sprite::create("white.png"));
    ring->setType(ProgressTimer::Type::RADIAL);
    ring->setPercentage(25);
    ring->setPosition(330, 250);  // 280..380, 200..300
    scene->addChild(ring);
    // A quarter filled clockwise from the top covers just the top right. The other two probes
    // would catch a fill in the wrong direction or one that goes too far.
    probes_.push_back({"radial 25 %: top right", {355, 275}, kWhite, 2});
    probes_.push_back({"radial 25 %: top left", {305, 275}, kBackground, 2});
    probes_.push_back({"radial 25 %: bottom right", {355, 225}, kBackground, 2});

    auto bar = ProgressTimer::create(Sprite::create("white.png"));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint at x 0 and a change rate along x alone make the bar grow from its left edge. At
    // 50 % it fills 440 to 490, so 480 is green and 520 is still background.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setColor({0, 200, 80});
    bar->setAnchorPoint({0, 0});
    bar->setPosition(440, 200);
    scene->addChild(bar);
    probes_.push_back({"bar 50 %: filled half", {480, 250}, kGreen, 2});
    probes_.push_back({"bar 50 %: empty half", {520, 250}, kBackground, 2});

    auto shapes = DrawNode::create();
    shapes->drawSolidRect({600, 200}, {700, 300}, Color4F(kRed));
    shapes->setLineWidth(6);
    shapes->drawLine({720, 200}, {820, 300}, Color4F(kYellow));
    Vec2 triangle[3] = {{840, 200}, {940, 200}, {890, 290}};
    shapes->drawPolygon(triangle, 3, Color4F(0, 0, 1, 0.5f), 2, Color4F(kWhite));
    scene->addChild(shapes);
    probes_.push_back({"draw node rectangle", {650, 250}, kRed, 2});
    probes_.push_back({"draw node line", {770, 250}, kYellow, 10});

    std::vector<RefPtr<SpriteFrame>> frames{SpriteFrame::create("frame-a.png"), SpriteFrame::create("frame-b.png")};
    auto flipbook = Sprite::createWithSpriteFrame(frames[0]);
    flipbook->setPosition(1000, 250);
    // The picture changes every 0.25 s, so its colours depend on when the frame is taken, and no
    // probe is recorded for it.
    flipbook->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.25f))));
    scene->addChild(flipbook);

    // The widgets: a sprite menu item, a button, a clipping layout, a scroll view and a page view.
    auto item = MenuItemSprite::create(Sprite::create("orange.png"), Sprite::create("white.png"), [](Ref*) {});
    item->setPosition(900, 100);
    auto menu = Menu::create({item.get()});
    // With the menu at the origin, the item's position is also its position in the scene, which
    // the probe relies on.
    menu->setPosition(0, 0);
    scene->addChild(menu);
    probes_.push_back({"menu item's normal image", {900, 100}, kOrange, 2});

    auto button = ui::Button::create();
    button->setNormalImage(Sprite::create("frame-a.png"));
    button->setPressedImage(Sprite::create("frame-b.png"));
    button->setPosition({1050, 100});
    scene->addChild(button);
    // This point is 6 units left of and above the centre, in the top left quadrant. That is red in
    // frame-a and white in frame-b, so showing the pressed picture would fail.
    probes_.push_back({"button picture", {1044, 106}, kRed, 2});

    auto layout = ui::Layout::create();
    layout->setContentSize({120, 80});
    layout->setClippingEnabled(true);
    layout->setPosition({700, 60});
    auto strip = LayerColor::create(kGreen, 300, 30);
    strip->setPosition(20, 25);
    layout->addChild(strip);
    scene->addChild(layout);
    // The layout ends at x 700 + 120 = 820, while the strip starts at 720 and would reach 1020.
    // The probes lie 5 units either side of the edge.
    probes_.push_back({"clipped strip inside the layout", {815, 100}, kGreen, 2});
    probes_.push_back({"past the layout's clip edge", {825, 100}, kBackground, 2});

    auto inner = Node::create();
    inner->setContentSize({80, 200});
    inner->addChild(LayerColor::create(kRed, 80, 200));
    auto scroll = ui::ScrollView::create(Size(80, 50), inner);
    scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
    scroll->setInnerContainerSize({80, 200});
    scroll->setPosition({960, 150});
    scene->addChild(scroll);
    // The view covers y 150 to 200, though its content is 200 units high, so red is wanted at 175
    // and background 3 units above the top.
    probes_.push_back({"scroll view content", {1000, 175}, kRed, 2});
    probes_.push_back({"above the scroll view's clip", {1000, 203}, kBackground, 2});

    auto pages = ui::PageView::create();
    pages->setContentSize({70, 50});
    // The pages differ in colour so that the probe tells which one is showing: green for the
    // first, blue if the view started on the second.
    for (Color4B c : {kGreen, kBlue}) {
        auto page = ui::Layout::create();
        page->setContentSize({70, 50});
        page->addChild(LayerColor::create(c, 70, 50));
        pages->addPage(page);
    }
    pages->setPosition({1055, 150});
    scene->addChild(pages);
    probes_.push_back({"page view's first page", {1090, 175}, kGreen, 2});

    // Sparks vary from one to the next, so no probe is set for them. By the plist they rise at
    // most about (60 + 20) * 1.3 = 104 units, to y 164, which keeps them below the probes at 250.
    auto fountain = ParticleSystemQuad::create("fx/fountain.plist");
    fountain->setPosition(568, 60);
    scene->addChild(fountain);
    return scene;
}

std::vector<std::string> EngineSample::check(const Texture2D& frame) const {
    std::vector<std::string> failures;
    const GLView* view = Director::getInstance().getOpenGLView();
    // Probes are in design units, and the view turns them into pixels. The view must therefore
    // have the same frame size as when the picture was drawn. Rounding down picks the pixel that
    // contains the point.
    auto pixelAt = [&](const Vec2& design) {
        Vec2 p = view->designToPixel(design);
        return frame.getPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    };
    // All mismatches are gathered instead of stopping at the first, so one run reports each
    // failing node. An empty result means that the frame matches.
    for (const auto& probe : probes_) {
        Color4B got = pixelAt(probe.at);
        if (!colorNear(got, probe.want, probe.tolerance)) {
            failures.push_back(probe.what + ": got " + describe(got) + ", want " + describe(probe.want));
        }
    }
    int ink = 0;
    // The half-unit start samples the centre of each design unit, so at a 1136 x 640 frame each
    // pixel in the box is read once.
    for (float y = labelBox_.minY() + 0.5f; y < labelBox_.maxY(); y += 1) {
        for (float x = labelBox_.minX() + 0.5f; x < labelBox_.maxX(); x += 1) ink += colorNear(pixelAt({x, y}), labelInk_, 8);
    }
    // The bar is low on purpose of the count: smooth glyph edges and the red outline fall outside
    // the tolerance of 8, so just the solid inside of the letters adds to it.
    if (ink < 300) failures.push_back("label ink: only " + std::to_string(ink) + " pixels of its text colour");
    return failures;
}

}  // namespace testsupport
