// Pictures reach the window's renderer unchanged: every pixel of a picture of any width (the upload
// converts four pixels at a time, then the ones left over) lands where it belongs with its own
// colour, and a picture is taken for opaque, and drawn without blending, only when every one of
// its pixels is.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "support/RenderFixture.h"

using namespace engine;
using testsupport::describe;

namespace {

class TextureUploadTest : public testsupport::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene = runNewScene();
        scene->addChild(LayerColor::create(kBackground));
    }
    // A picture drawn one pixel per pixel with its bottom left corner at (x, y).
    void place(const std::vector<Color4B>& pixels, int width, float x, float y) {
        std::vector<uint8_t> rgba;
        for (const Color4B& c : pixels) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        auto sprite = Sprite::createWithTexture(
            Texture2D::createWithRGBA(rgba.data(), width, static_cast<int>(pixels.size()) / width));
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(x, y);
        scene->addChild(sprite);
    }
    // Pixel (i, j) of a picture placed at (x, y) `height` pixels high, counted from its top left.
    Color4B at(float x, float y, int height, int i, int j) const { return probe(x + i + 0.5f, y + height - j - 0.5f); }

    static constexpr Color4B kBackground{40, 90, 160, 255};
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(TextureUploadTest, EveryPixelOfAPictureOfAnyWidthLandsAsItWas) {
    uint32_t seed = 99;
    std::vector<std::vector<Color4B>> pictures;
    for (int width = 1; width <= 11; ++width) {
        std::vector<Color4B> pixels;
        for (int k = 0; k < width * 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            pixels.push_back({static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                              static_cast<uint8_t>(seed >> 8), 255});
        }
        place(pixels, width, 20.0f * width, 100);
        pictures.push_back(pixels);
    }
    render();
    for (int width = 1; width <= 11; ++width) {
        for (int k = 0; k < width * 3; ++k) {
            const Color4B want = pictures[width - 1][k];
            const Color4B got = at(20.0f * width, 100, 3, k % width, k / width);
            EXPECT_EQ(got, want) << "width " << width << ", pixel " << k << ": " << describe(got);
        }
    }
}

TEST_F(TextureUploadTest, OnePixelLessThanOpaqueKeepsThePictureBlended) {
    const int width = 7, height = 2;  // on each row four pixels at once, then three
    for (int clear = 0; clear < width * height; ++clear) {
        std::vector<Color4B> pixels(width * height, Color4B{250, 250, 250, 255});
        pixels[clear] = {250, 250, 250, 0};
        place(pixels, width, 10, 20.0f + 10 * clear);
    }
    place(std::vector<Color4B>(width * height, Color4B{250, 250, 250, 255}), width, 30, 20);
    render();
    for (int clear = 0; clear < width * height; ++clear) {
        const float y = 20.0f + 10 * clear;
        for (int k = 0; k < width * height; ++k) {
            const Color4B want = k == clear ? kBackground : Color4B{250, 250, 250, 255};
            EXPECT_EQ(at(10, y, height, k % width, k / width), want) << "clear pixel " << clear << ", pixel " << k;
        }
    }
    EXPECT_EQ(at(30, 20, height, 6, 1), (Color4B{250, 250, 250, 255}));
}
