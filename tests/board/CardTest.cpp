// The tile sprite on a real board: its look when made, its hit test, moves and turns, and a missing
// picture.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/DrawPath.h"
#include "support/LogCapture.h"

namespace {

using boardtest::BoardFixture;
using nubo::Card;

// Drives single tiles through a real board, checking that a tile's logical state (cell, face, busy
// or idle) changes as soon as it is told to, while its sprite catches up over the following
// frames. Tests put tiles on stage with drawnBoard, fetch them by grid cell with tileAt, and call
// advance to let running moves and turns progress. Cells are 50 points wide but only 47 apart,
// which is where the expected positions and the overlap come from.
class CardTest : public BoardFixture {};

TEST_F(CardTest, NewTileShowsItsBackgroundOnlyAndFillsOneCell) {
    drawnBoard({"AB"});
    Card* tile = tileAt(1, 1);
    EXPECT_FALSE(tile->isPictureShown());
    EXPECT_FALSE(tile->isSelected());
    EXPECT_FALSE(tile->isFaceDown());
    EXPECT_TRUE(tile->isIdle());
    EXPECT_EQ(tile->getScaledSize(), kCell);
    ASSERT_NE(tile->getChildByName(Card::kIconName), nullptr);
    EXPECT_EQ(tile->getChildByName(Card::kIconName)->getLocalZOrder(), 1);
    // Tile (1, 1) of a one-row board sits at the node's left edge, (2, 1) three points into it.
    EXPECT_EQ(tile->getPosition(), engine::Vec2(25, 25));
    EXPECT_EQ(tileAt(2, 1)->getPosition(), engine::Vec2(72, 25));
}

TEST_F(CardTest, HitTestIncludesTheBorderAndTheOverlapHitsBoth) {
    drawnBoard({"AB"});
    Card* left = tileAt(1, 1);
    Card* right = tileAt(2, 1);
    const engine::Vec2 centre = worldOf(left);
    EXPECT_TRUE(left->isClick(centre + engine::Vec2(-25, -25)));
    EXPECT_TRUE(left->isClick(centre + engine::Vec2(25, 25)));
    EXPECT_FALSE(left->isClick(centre + engine::Vec2(-25.5f, 0)));
    EXPECT_FALSE(left->isClick(centre + engine::Vec2(0, 25.5f)));
    // Centres are 47 apart and each tile reaches 25 from its own, so a strip 3 points wide belongs
    // to both. This point is 23.5 from either centre.
    const engine::Vec2 overlap = centre + engine::Vec2(23.5f, 0);
    EXPECT_TRUE(left->isClick(overlap));
    EXPECT_TRUE(right->isClick(overlap));
}

TEST_F(CardTest, HitTestFollowsTheBoardsScaleAndHoldsWhileEdgeOn) {
    drawnBoard({"AB"});
    board->setScale(2);
    Card* tile = tileAt(1, 1);
    const engine::Vec2 centre = worldOf(tile);
    // At scale 2 the half width is 50 world points, so 49 is inside and 51 outside.
    EXPECT_TRUE(tile->isClick(centre + engine::Vec2(49, 49)));
    EXPECT_FALSE(tile->isClick(centre + engine::Vec2(51, 0)));
    tile->setTurnAngle(90);
    EXPECT_TRUE(tile->isClick(centre + engine::Vec2(40, 0)));
}

TEST_F(CardTest, MoveChangesTheCellAtOnceAndTheSpriteOverAFifthOfASecond) {
    drawnBoard({"AB", ".."});
    Card* tile = tileAt(1, 1);
    tile->moveTo(1, 2);
    EXPECT_EQ(tile->getCell(), (MapPosition{1, 2}));
    EXPECT_EQ(tile->getLocalZOrder(), 2 * 2 + 1);
    EXPECT_EQ(tile->getState(), Card::kBusy);
    // Row 1 of two rows lies at y = 47 + 25 = 72 and row 2 at y = 25, so the sprite has not left
    // yet although its cell has changed.
    EXPECT_EQ(tile->getPosition(), engine::Vec2(25, 72));
    advance(0.1);
    EXPECT_GT(tile->getPositionY(), 25.0f);
    EXPECT_LT(tile->getPositionY(), 72.0f);
    advance(0.11);
    EXPECT_EQ(tile->getState(), Card::kIdle);
    EXPECT_EQ(tile->getPosition(), engine::Vec2(25, 25));
}

TEST_F(CardTest, PlacingEndsAMoveUnderWayWhereThePlaceSays) {
    drawnBoard({"AB", ".."});
    Card* tile = tileAt(1, 1);
    tile->moveTo(1, 2);
    advance(0.1);
    tile->placeAt(2, 2);
    EXPECT_TRUE(tile->isIdle());
    // The old move had about 0.1 s left. Waiting longer than that shows it no longer pulls the
    // tile towards cell (1, 2).
    advance(0.2);
    EXPECT_EQ(tile->getPosition(), nubo::createPositionFromMap(2, 2, kCell, 2));
}

TEST_F(CardTest, TurnShowsOrHidesThePictureWhileEdgeOn) {
    drawnBoard({"AB"});
    Card* tile = tileAt(1, 1);
    tile->flipCard(true, 1.0f);
    EXPECT_FALSE(tile->isFaceDown());
    EXPECT_EQ(tile->getState(), Card::kBusy);
    // The picture changes at the half of the 1 s turn, when the tile is edge on, so 0.45 s is just
    // before the change and 0.55 s just after.
    advance(0.45);
    EXPECT_FALSE(tile->isPictureShown());
    EXPECT_GT(tile->getTurnAngle(), 70.0f);
    advance(0.1);
    EXPECT_TRUE(tile->isPictureShown());
    advance(0.5);
    EXPECT_TRUE(tile->isIdle());
    tile->flipCard(false, 0.2f);
    EXPECT_TRUE(tile->isFaceDown());
    advance(0.25);
    EXPECT_FALSE(tile->isPictureShown());
    EXPECT_TRUE(tile->isIdle());
}

TEST_F(CardTest, MissingFramesGiveABlankTileOfTheCellsSize) {
    testsupport::LogCapture log;
    drawnBoard({"A"});
    auto card = Card::create();
    card->setMap(board);
    card->initWithType(31, 9, 1);  // no such picture, no such background
    card->initWithSize(kCell, 9);
    EXPECT_EQ(card->getScaledSize(), kCell);
    EXPECT_TRUE(log.contains("glimmet-bg-icon-9.png")) << log.joined();
    EXPECT_TRUE(log.contains("item31.png")) << log.joined();
}

}  // namespace
