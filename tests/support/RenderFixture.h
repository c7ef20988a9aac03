// A fresh engine drawing into the headless backend's offscreen frame (1136 x 640 pixels, one pixel per
// design point), with a temporary folder as the resource root for pictures a test writes itself.
#pragma once

#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace testsupport {

// Writes a PNG (or JPEG for ".jpg") of one colour (making its folder); with a border of another colour when borderWidth > 0.
void writePicture(const std::string& path, int width, int height, const engine::Color4B& color,
                  int borderWidth = 0, const engine::Color4B& border = engine::Color4B::BLACK);
// Writes a picture of four equal quadrants: top-left, top-right, bottom-left, bottom-right colours.
void writeQuadrants(const std::string& path, int width, int height, const engine::Color4B& topLeft,
                    const engine::Color4B& topRight, const engine::Color4B& bottomLeft,
                    const engine::Color4B& bottomRight);

// Pure colours the render tests draw and probe with.
namespace colors {
inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kGreen{0, 255, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
inline constexpr engine::Color4B kBlack{0, 0, 0, 255};
}  // namespace colors

// Channel-wise closeness, for colours that went through blending or filtering.
bool colorNear(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 3);
// Whether two rectangles share more than an edge (laid-out nodes that overlap on screen).
bool boxesOverlap(const engine::Rect& a, const engine::Rect& b);
std::string describe(const engine::Color4B& c);

class RenderFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws the current frame and keeps it for probing.
    void render();
    // The pixel under a design point (origin bottom left) of the last render().
    engine::Color4B probe(float x, float y) const;
    // Expects the pixel under (x, y) of the last render() to be near want.
    void expectPixel(float x, float y, const engine::Color4B& want, int tolerance = 3) const;
    // Saves the last render() as a PNG in the build's screenshot folder; returns the path.
    std::string saveShot(const std::string& name) const;

    TempDir dir;
    std::unique_ptr<engine::Backend> backend;
    engine::RefPtr<engine::Texture2D> frame;
};

}  // namespace testsupport
