/*
 * Draws test scenes into an offscreen frame and compares its pixels with expected colours, using
 * small pictures the tests write first. The picture writers fill an RGBA buffer through put() and
 * hand it to save(). In the fixture, render() captures a frame that probe(), expectPixel() and
 * saveShot() then read, so render() must come before them and again after a change to the scene.
 */
#include "support/RenderFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/FileUtils.h"

namespace testsupport {

using engine::Color4B;

namespace {
// The ASSERTs end only this function: the test is marked as failed but its body goes on.
void save(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto texture = engine::Texture2D::createWithRGBA(rgba.data(), width, height);
    ASSERT_TRUE(texture);
    ASSERT_TRUE(texture->saveToFile(path)) << path;
}

// Rows are packed with four bytes per pixel: with width 4, pixel (1, 2) starts at (2 * 4 + 1) * 4
// = 36. There is no range check, so x and y must lie inside the picture.
void put(std::vector<uint8_t>& rgba, int width, int x, int y, const Color4B& c) {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    rgba[i] = c.r;
    rgba[i + 1] = c.g;
    rgba[i + 2] = c.b;
    rgba[i + 3] = c.a;
}
}  // namespace

void writePicture(const std::string& path, int width, int height, const Color4B& color, int borderWidth,
                  const Color4B& border) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For width 10 and borderWidth 2 the columns 0, 1, 8 and 9 are border. With
            // borderWidth 0 no test holds and the whole picture takes the main colour.
            bool edge = x < borderWidth || y < borderWidth || x >= width - borderWidth || y >= height - borderWidth;
            put(rgba, width, x, y, edge ? border : color);
        }
    }
    save(path, width, height, rgba);
}

void writeQuadrants(const std::string& path, int width, int height, const Color4B& topLeft, const Color4B& topRight,
                    const Color4B& bottomLeft, const Color4B& bottomRight) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row 0 is the top here, unlike the bottom-left origin of probe(). With an odd size
            // the right and bottom parts get the extra pixel: width 5 splits into 2 and 3 columns.
            bool left = x < width / 2, top = y < height / 2;
            put(rgba, width, x, y, top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight));
        }
    }
    save(path, width, height, rgba);
}

bool boxesOverlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons let boxes touch: spans 0 to 10 and 10 to 20 do not overlap, because 10 <
    // 10 is false.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The tolerance is inclusive and applies to each channel alone, alpha included: 250 against 253
// passes at 3, 249 does not.
bool colorNear(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(const Color4B& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return buf;
}

void RenderFixture::expectPixel(float x, float y, const Color4B& want, int tolerance) const {
    Color4B got = probe(x, y);
    EXPECT_TRUE(colorNear(got, want, tolerance))
        << "at (" << x << ", " << y << ") got " << describe(got) << " want " << describe(want);
}

void RenderFixture::SetUp() {
    EngineFixture::SetUp();
    engine::FileUtils::getInstance().reset();
    engine::FileUtils::getInstance().setResourceRoot(dir.path());
    // The writable path lies inside the same temporary folder, so it is removed together with the
    // pictures.
    engine::FileUtils::getInstance().setWritablePath(dir.file("data"));
    backend = engine::Backend::create(engine::BackendKind::Headless);
    ASSERT_TRUE(backend);
    engine::BackendOptions options;
    options.vsync = false;
    ASSERT_TRUE(backend->open(options));
}

void RenderFixture::TearDown() {
    // The captured texture goes before the backend it came from.
    frame.reset();
    EngineFixture::TearDown();  // scenes and caches go before the renderer that drew them
    backend.reset();
    engine::FileUtils::getInstance().reset();
}

void RenderFixture::render() {
    backend->drawFrame();
    frame = backend->captureFrame();
    ASSERT_TRUE(frame);
}

Color4B RenderFixture::probe(float x, float y) const {
    if (!frame) return {0, 0, 0, 0};
    engine::Vec2 p = director.getOpenGLView()->designToPixel({x, y});
    return frame->getPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// Draws nothing itself: it saves the frame kept by the last render(). With no frame no file is
// written, yet the path is still returned.
std::string RenderFixture::saveShot(const std::string& name) const {
    std::string folder = std::filesystem::current_path().string() + "/screenshots/";
    std::filesystem::create_directories(folder);
    std::string path = folder + name + ".png";
    if (frame) frame->saveToFile(path);
    return path;
}

}  // namespace testsupport
