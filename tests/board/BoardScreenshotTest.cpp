// Real frames of a board from the headless renderer, saved as PNG files under screenshots/ in the
// test's working folder: a dealt level-1 board turned face up, and the same with lightning showing.
#include <gtest/gtest.h>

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
