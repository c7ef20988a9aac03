// The lightning bolt along the path that joined a removed pair: a short-lived layer on the board that
// redraws the path's segments every frame with fresh jitter for 0.3 s, then removes itself.
#pragma once

#include <vector>

#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace nubo {

// One straight segment of the path, in the board node's coordinates.
struct GameLine {
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};

// The board position of grid cell (x, y): the tiles' own placement, neighbours overlapping by 3 points.
// Ring cells land just outside the dealt area.
engine::Vec2 createPositionFromMap(float x, float y, const engine::Size& cellSize, int rows);

// One jittered segment by midpoint displacement: split while displace >= 5 (halving it each time), then
// a 1-point line in colour on core and a 10-point white line at 0.3 alpha on glow. The end points never
// move. Draws two lrand48() per split.
void drawLighting(float x1, float y1, float x2, float y2, float displace, engine::DrawNode* core,
                  engine::DrawNode* glow, const engine::Color4F& colour);

class DrawPath : public engine::Layer {
public:
    static constexpr float kLifetime = 0.3f;
    static constexpr float kDisplace = 20.0f;

    static engine::RefPtr<DrawPath> create(int columns, int rows, const engine::Size& cellSize);
    ~DrawPath() override;

    // Turning points in grid coordinates, first tile to second. Takes 2, 3 or 4 points (1 to 3
    // segments); any other count draws nothing and gives false.
    bool drawWithPath(const std::vector<engine::Vec2>& points, int count);
    void drawDual(const engine::Vec2* points);
    void drawDiagonal(const engine::Vec2* points);
    void drawThree(const engine::Vec2* points);
    void drawLine(const engine::Vec2& a, const engine::Vec2& b);
    void drawHorizontal(const engine::Vec2& a, const engine::Vec2& b);
    void drawVertical(const engine::Vec2& a, const engine::Vec2& b);
    // Leaves the board (with cleanup).
    void endAnimation();

    const std::vector<GameLine>& getSegments() const { return segments_; }
    engine::DrawNode* getCoreNode() const { return coreNode_.get(); }
    engine::DrawNode* getGlowNode() const { return glowNode_.get(); }
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    DrawPath(int columns, int rows, const engine::Size& cellSize);
    void appendSegment(const engine::Vec2& a, const engine::Vec2& b);

    engine::RefPtr<engine::DrawNode> coreNode_;  // thin bright lines, z 1
    engine::RefPtr<engine::DrawNode> glowNode_;  // wide faint lines under them, z 0
    std::vector<GameLine> segments_;
    engine::Size cellSize_;
    int columns_;
    int rows_;
};

}  // namespace nubo
