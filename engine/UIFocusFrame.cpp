// Drawing the keyboard's focus frame.
#include "engine/UIFocusFrame.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
const Color4F kRim{0.16f, 0.22f, 0.45f, 0.85f};
const Color4F kGold{1.0f, 0.84f, 0.22f, 1.0f};
const Color4F kShine{1.0f, 0.97f, 0.75f, 1.0f};
}  // namespace

RefPtr<FocusFrame> FocusFrame::create() { return RefPtr<FocusFrame>(new FocusFrame()); }

void FocusFrame::setFramedSize(const Size& size, float margin) {
    // Clearing first keeps outlines from piling up when the size changes, and leaves an empty
    // frame if the size is rejected below.
    clear();
    const float w = size.width / 2 + margin, h = size.height / 2 + margin;
    if (w <= 0 || h <= 0) return;
    // The radius never exceeds half a side: a half-width of 10 gives corners of 10 and no straight
    // top or bottom.
    const float corner = std::min({w, h, 14.0f});
    // The outline: four straight sides and a quarter circle at each corner, as round-ended segments.
    std::vector<Vec2> points;
    const Vec2 centres[] = {{w - corner, h - corner}, {-w + corner, h - corner}, {-w + corner, -h + corner}, {w - corner, -h + corner}};
    for (int c = 0; c < 4; ++c) {
        for (int step = 0; step <= 4; ++step) {
            // Each corner sweeps 90 degrees in steps of 22.5, making 20 points in all. The centres
            // run anticlockwise like the angles, so joining one corner's last point to the next
            // one's first draws a straight side.
            float a = static_cast<float>((c * 90 + step * 22.5) * M_PI / 180.0);
            points.push_back(centres[c] + Vec2(std::cos(a) * corner, std::sin(a) * corner));
        }
    }
    auto ring = [&](float radius, const Color4F& color) {
        for (size_t i = 0; i < points.size(); ++i) drawSegment(points[i], points[(i + 1) % points.size()], radius, color);
    };
    // Widest first, so that each narrower ring lies on top and leaves a border of the one before
    // visible.
    ring(5.0f, kRim);
    ring(3.0f, kGold);
    ring(1.0f, kShine);
}

}  // namespace engine::ui
