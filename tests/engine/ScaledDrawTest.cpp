// Scaled pictures on the headless renderer land the same pixels every frame: the first draw is SDL's own
// scaled copy, later ones may come from a pre-stretched copy, and a copy follows its texture's new
// pixels. Frames are compared whole, pixel for pixel. A picture read from a file, once drawn, lives in
// the renderer alone and reads back from its file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "support/RenderFixture.h"

using namespace engine;
using testsupport::describe;

namespace {

// Every letter as wide as the next, so a new text of as many letters keeps the texture's size.
const char* const kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A picture with every kind of alpha: clear, opaque and partial pixels in a fixed pattern.
RefPtr<Texture2D> patterned(int w, int h, bool opaque) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        rgba[i] = static_cast<uint8_t>(seed >> 8);
        rgba[i + 1] = static_cast<uint8_t>(seed >> 16);
        rgba[i + 2] = static_cast<uint8_t>(i * 7);
        uint8_t a = static_cast<uint8_t>(seed >> 24);
        rgba[i + 3] = opaque ? 255 : (a < 64 ? 0 : a > 192 ? 255 : a);
    }
    return Texture2D::createWithRGBA(rgba.data(), w, h);
}

class ScaledDrawTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        scene->addChild(LayerColor::create({40, 90, 160, 255}));
    }
    Sprite* place(RefPtr<Sprite> sprite, float x, float y, float scale) {
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        scene->addChild(sprite);
        return sprite.get();
    }
    // How many pixels differ between two frames, and the first of them in `first`.
    static int differences(const Texture2D& a, const Texture2D& b, std::string& first) {
        int count = 0;
        for (int y = 0; y < a.getPixelsHigh(); ++y) {
            for (int x = 0; x < a.getPixelsWide(); ++x) {
                Color4B p = a.getPixel(x, y), q = b.getPixel(x, y);
                if (p == q) continue;
                if (count++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + describe(p) + " then " + describe(q);
            }
        }
        return count;
    }
    void expectSameFrames(const Texture2D& want, const Texture2D& got, const std::string& what) {
        std::string first;
        EXPECT_EQ(differences(want, got, first), 0) << what << ", first at " << first;
    }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(ScaledDrawTest, EveryFrameLandsTheFirstFramesPixels) {
    RefPtr<Texture2D> picture = patterned(100, 100, false);
    RefPtr<Texture2D> opaque = patterned(100, 100, true);
    // Tiles of one atlas at one size: each keeps its own region.
    place(Sprite::createWithTexture(picture, Rect(0, 0, 50, 50), false), 100.3f, 100.6f, 1.31f);
    place(Sprite::createWithTexture(picture, Rect(50, 50, 50, 50), false), 200.3f, 100.6f, 1.31f);
    place(Sprite::createWithTexture(picture), 400.45f, 300.2f, 0.66f);
    place(Sprite::createWithTexture(picture), 500.45f, 300.2f, 0.528f)->setOpacity(150);
    place(Sprite::createWithTexture(picture), 600.45f, 300.2f, 0.528f)->setColor({255, 120, 40});
    place(Sprite::createWithTexture(picture), 700.45f, 300.2f, 0.66f)->setBlendMode(BlendMode::Additive);
    place(Sprite::createWithTexture(opaque), 400.5f, 450.5f, 0.66f);
    place(Sprite::createWithTexture(opaque), 520.5f, 450.5f, 1.0f);
    place(Sprite::createWithTexture(opaque), 640.5f, 450.5f, 0.66f)->setOpacity(200);
    place(Sprite::createWithTexture(picture), 2.0f, 320.0f, 0.66f);   // cut by the design area's edge
    place(Sprite::createWithTexture(picture), 900.0f, 100.0f, 1.7f);  // bigger than the picture
    Sprite* nearest = place(Sprite::createWithTexture(patterned(60, 60, false)), 900.0f, 400.0f, 0.77f);
    nearest->getTexture()->setAliasTexParameters();

    render();
    RefPtr<Texture2D> first = frame;
    for (int i = 2; i <= 4; ++i) {
        render();
        expectSameFrames(*first, *frame, "frame " + std::to_string(i));
    }
}

TEST_F(ScaledDrawTest, AScaledPictureShowsItsTexturesNewPixels) {
    auto label = Label::createWithTTF("Tiles", kMonoFont, 40);
    label->setTextColor({250, 240, 200, 255});
    label->setPosition(300.4f, 300.4f);
    label->setScale(0.7f);
    scene->addChild(label);
    for (int i = 0; i < 3; ++i) render();
    Size before = label->getContentSize();
    label->setString("Stars");
    ASSERT_EQ(label->getContentSize(), before);
    render();
    RefPtr<Texture2D> changed = frame;

    scene->removeChild(label.get());
    auto fresh = Label::createWithTTF("Stars", kMonoFont, 40);
    fresh->setTextColor({250, 240, 200, 255});
    fresh->setPosition(300.4f, 300.4f);
    fresh->setScale(0.7f);
    scene->addChild(fresh);
    render();
    expectSameFrames(*frame, *changed, "the changed label against a new one");
}

// Once drawn, a picture read from a file is kept by the renderer alone; scaled copies are made from the
// renderer's copy, and the picture's pixels come back from its file, unchanged, when asked for.
TEST_F(ScaledDrawTest, APictureReadFromAFileIsKeptOnceDrawn) {
    RefPtr<Texture2D> source = patterned(90, 70, false);
    ASSERT_TRUE(source->saveToFile(dir.file("picture.png")));
    RefPtr<Texture2D> fromFile = Texture2D::createWithFile(dir.file("picture.png"));
    ASSERT_TRUE(fromFile);
    place(Sprite::createWithTexture(fromFile), 300.5f, 300.5f, 0.66f);
    place(Sprite::createWithTexture(source), 600.5f, 300.5f, 0.66f);

    render();
    RefPtr<Texture2D> first = frame;
    EXPECT_FALSE(fromFile->hasPixelsInMemory());
    EXPECT_TRUE(source->hasPixelsInMemory()) << "a picture made in memory has nowhere to come back from";
    for (int i = 2; i <= 3; ++i) {  // the second draw makes the scaled copy, the third draws from it
        render();
        expectSameFrames(*first, *frame, "frame " + std::to_string(i));
    }
    EXPECT_FALSE(fromFile->hasPixelsInMemory());
    EXPECT_EQ(fromFile->getPixelsWide(), 90);
    EXPECT_EQ(fromFile->getPixelsHigh(), 70);
    expectSameFrames(*source, *fromFile, "the picture read back from its file");
    EXPECT_TRUE(fromFile->hasPixelsInMemory());
}

// A file that no longer reads as the picture did leaves the texture its size, transparent.
TEST_F(ScaledDrawTest, APictureWhoseFileChangedStaysItsSizeAndBlank) {
    testsupport::writePicture(dir.file("changing.png"), 40, 30, testsupport::colors::kRed);
    RefPtr<Texture2D> picture = Texture2D::createWithFile(dir.file("changing.png"));
    ASSERT_TRUE(picture);
    place(Sprite::createWithTexture(picture), 300.0f, 300.0f, 1.0f);
    render();
    ASSERT_FALSE(picture->hasPixelsInMemory());
    testsupport::writePicture(dir.file("changing.png"), 20, 20, testsupport::colors::kGreen);

    EXPECT_EQ(picture->getPixel(5, 5), (Color4B{0, 0, 0, 0}));
    EXPECT_EQ(picture->getPixelsWide(), 40);
    EXPECT_EQ(picture->getPixelsHigh(), 30);
    render();
    expectPixel(300.0f, 300.0f, testsupport::colors::kRed);  // the renderer's copy is still the picture
}
