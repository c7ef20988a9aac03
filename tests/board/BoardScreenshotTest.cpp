// Real frames of a board from the headless renderer, saved as PNG files under screenshots/ in the
// test's working folder: a dealt level-1 board turned face up, and the same with lightning showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "BoardFixture.h"
#include "board/DrawPath.h"

namespace {

using boardtest::BoardFixture;
using nubo::Card;

class BoardScreenshotTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        if (HasFatalFailure()) return;
        dealBoard(8, 5, 1);
        board->setScale(1.4f);
        board->setPosition(300, 100);
        board->flipCard();
        advance(1.1);
    }

    bool bright(const engine::Color4B& c) const { return c.r > 200 && c.g > 200 && c.b > 200; }
};

TEST_F(BoardScreenshotTest, DealtLevelOneFaceUpAndWithLightning) {
    render();
    const std::string faceUp = saveShot("board-level1-face-up");
    EXPECT_TRUE(std::filesystem::file_size(faceUp) > 1000) << faceUp;
    // Every tile's centre is drawn (its background or picture), and empty space is not.
    for (const auto& tile : board->getTiles()) {
        EXPECT_NE(probe(worldOf(tile).x, worldOf(tile).y).a, 0) << "tile " << tile->getCellX() << ", " << tile->getCellY();
    }

    // Join the first joinable pair in list order by tapping it, then draw the next frame.
    Card* first = nullptr;
    Card* second = nullptr;
    for (size_t i = 0; i < board->getTiles().size() && !first; ++i) {
        for (size_t j = i + 1; j < board->getTiles().size(); ++j) {
            if (board->isExistPath(board->getTiles()[i], board->getTiles()[j])) {
                first = board->getTiles()[i];
                second = board->getTiles()[j];
                break;
            }
        }
    }
    ASSERT_TRUE(first && second);
    const engine::Vec2 a = worldOf(first);
    const engine::Vec2 b = worldOf(second);
    tap(first);
    tap(second);
    step();
    render();
    const std::string lightning = saveShot("board-lightning");
    EXPECT_TRUE(std::filesystem::exists(lightning));
    // The bolt's ends never move: both tile centres are lit white.
    EXPECT_TRUE(bright(probe(a.x, a.y))) << testsupport::describe(probe(a.x, a.y));
    EXPECT_TRUE(bright(probe(b.x, b.y))) << testsupport::describe(probe(b.x, b.y));
    std::printf("screenshots: %s %s\n", faceUp.c_str(), lightning.c_str());
}

}  // namespace

namespace {

// WCAG's relative luminance of an sRGB colour.
double luminance(const engine::Color4B& c) {
    auto lin = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

}  // namespace

TEST_F(BoardScreenshotTest, TheSelectedTileStandsOutByContrastAndByItsFrame) {
    Card* picked = board->getTiles().front();
    Card* other = board->getTiles().back();
    tap(picked);
    step();
    ASSERT_TRUE(picked->isSelected());
    render();
    saveShot("board-selected-tile");
    // Points of the face near its corners, clear of the picture in the middle: the same spots on
    // each tile. The face's own colour is what a player tells the tiles apart by.
    const float r = 0.3f * board->getCellSize().width * board->getScale();
    for (const engine::Vec2 d : {engine::Vec2(-r, r), engine::Vec2(r, r), engine::Vec2(-r, -r)}) {
        const engine::Vec2 a = worldOf(picked) + d, b = worldOf(other) + d;
        const double ratio = contrast(luminance(probe(a.x, a.y)), luminance(probe(b.x, b.y)));
        EXPECT_GE(ratio, 3.0) << "at " << d.x << ", " << d.y;
    }
    // The frame: the selected tile's rim is gold, an unselected tile's is not.
    const float edge = 0.44f * board->getCellSize().width * board->getScale();
    auto gold = [](const engine::Color4B& c) { return c.r > 200 && c.g > 140 && c.b < 120; };
    const engine::Vec2 rimPicked = worldOf(picked) + engine::Vec2(-3, edge), rimOther = worldOf(other) + engine::Vec2(-3, edge);
    EXPECT_TRUE(gold(probe(rimPicked.x, rimPicked.y)));
    EXPECT_FALSE(gold(probe(rimOther.x, rimOther.y)));
}
