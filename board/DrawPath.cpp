// The connection effect.
#include "board/DrawPath.h"

#include <cstdlib>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"

namespace nubo {

namespace {

// lrand48() is uniform in [0, 2^31).
double unitRandom() { return static_cast<double>(lrand48()) / 2147483648.0; }

}  // namespace

// Cells count from 1 and grid y grows downwards while node y grows upwards, hence rows - y. The
// result is the cell's centre. With 50 x 60 cells and 8 rows, (1, 8) gives (25, 30), (2, 7) gives
// (72, 87), and column 0 lands at x = -22.
engine::Vec2 createPositionFromMap(float x, float y, const engine::Size& cellSize, int rows) {
    const float w = cellSize.width;
    const float h = cellSize.height;
    return {(w - 3) * (x - 1) + w / 2, (h - 3) * (static_cast<float>(rows) - y) + h / 2};
}

void drawLighting(float x1, float y1, float x2, float y2, float displace, engine::DrawNode* core,
                  engine::DrawNode* glow, const engine::Color4F& colour) {
    // This test ends the recursion. From 20 the calls go 20, 10, 5, 2.5; 5 itself still splits, so
    // one segment becomes 8 pieces after 7 splits.
    if (displace < 5) {
        core->setLineWidth(1);
        core->drawLine({x1, y1}, {x2, y2}, colour);
        glow->setLineWidth(10);
        glow->drawLine({x1, y1}, {x2, y2}, engine::Color4F(1, 1, 1, 0.3f));
        return;
    }
    const double r1 = unitRandom();
    const double r2 = unitRandom();
    // The offset on each axis lies within half of displace: from -10 up to 10 at 20, then 5 and
    // 2.5 either way. Both halves share this midpoint, so the bolt stays unbroken.
    const auto mx = static_cast<float>((static_cast<double>(x1) + x2) / 2 + (r1 - 0.5) * displace);
    const auto my = static_cast<float>((static_cast<double>(y1) + y2) / 2 + (r2 - 0.5) * displace);
    drawLighting(x1, y1, mx, my, displace / 2, core, glow, colour);
    drawLighting(mx, my, x2, y2, displace / 2, core, glow, colour);
}

engine::RefPtr<DrawPath> DrawPath::create(int columns, int rows, const engine::Size& cellSize) {
    return engine::RefPtr<DrawPath>(new DrawPath(columns, rows, cellSize));
}

DrawPath::DrawPath(int columns, int rows, const engine::Size& cellSize)
    : glowNode_(engine::DrawNode::create()),
      cellSize_(cellSize),
      columns_(columns),
      rows_(rows) {
    addChild(glowNode_, 0);
    coreNode_ = engine::DrawNode::create();
    addChild(coreNode_, 1);
}

DrawPath::~DrawPath() = default;

bool DrawPath::drawWithPath(const std::vector<engine::Vec2>& points, int count) {
    // The draw functions below index the raw array without checks, so the size has to be tested
    // here. Points beyond count are ignored.
    if (count < 2 || count > 4 || static_cast<int>(points.size()) < count) return false;
    switch (count) {
    case 2: drawDual(points.data()); break;
    case 3: drawDiagonal(points.data()); break;
    default: drawThree(points.data()); break;
    }
    return true;
}

void DrawPath::drawDual(const engine::Vec2* points) { drawLine(points[0], points[1]); }

void DrawPath::drawDiagonal(const engine::Vec2* points) {
    drawLine(points[0], points[1]);
    drawLine(points[1], points[2]);
}

void DrawPath::drawThree(const engine::Vec2* points) {
    drawLine(points[0], points[1]);
    drawLine(points[1], points[2]);
    drawLine(points[2], points[3]);
}

void DrawPath::drawLine(const engine::Vec2& a, const engine::Vec2& b) {
    if (a.x != b.x) {
        drawHorizontal(a, b);
    } else {
        drawVertical(a, b);
    }
}

void DrawPath::drawHorizontal(const engine::Vec2& a, const engine::Vec2& b) { appendSegment(a, b); }

void DrawPath::drawVertical(const engine::Vec2& a, const engine::Vec2& b) { appendSegment(a, b); }

// Converts to node coordinates once, so update can redraw without the grid. Segments are only ever
// added: a second drawWithPath extends the first path.
void DrawPath::appendSegment(const engine::Vec2& a, const engine::Vec2& b) {
    const engine::Vec2 from = createPositionFromMap(a.x, a.y, cellSize_, rows_);
    const engine::Vec2 to = createPositionFromMap(b.x, b.y, cellSize_, rows_);
    segments_.push_back({from.x, from.y, to.x, to.y});
}

void DrawPath::endAnimation() { removeFromParentAndCleanup(true); }

// The lifetime runs from entering the scene, not from create. The callback holds a weak reference
// and does nothing if the layer is already gone.
void DrawPath::onEnter() {
    engine::Layer::onEnter();
    engine::WeakRef<DrawPath> self(this);
    runAction(engine::Sequence::create({engine::DelayTime::create(kLifetime), engine::CallFunc::create([self] {
                                            if (DrawPath* path = self.get()) path->endAnimation();
                                        })}));
    scheduleUpdate();
}

void DrawPath::onExit() {
    unscheduleUpdate();
    engine::Layer::onExit();
}

// Both nodes are emptied first, or earlier frames' bolts would pile up. The jitter changes per
// call whatever the elapsed time; a three-segment path puts 24 lines on each node.
void DrawPath::update(float) {
    coreNode_->clear();
    glowNode_->clear();
    for (const GameLine& s : segments_) {
        drawLighting(s.startX, s.startY, s.endX, s.endY, kDisplace, coreNode_, glowNode_, engine::Color4F::WHITE);
    }
}

}  // namespace nubo
