// The board around a removal and over time: dealing a level, shifts and turns with input blocked
// until tiles rest, the reshuffle of a stalled board, the shuffle item, and endless feeding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/DrawPath.h"
#include "engine/FileUtils.h"
#include "support/LogCapture.h"
#include "engine/TimeSource.h"
#include "support/TempDir.h"

namespace {

using boardtest::BoardFixture;
using nubo::Card;

// Plays whole boards through time and checks that the model, the tile list and the sprites still
// agree afterwards. Each test deals or draws a board, triggers a removal, shuffle, turn or
// feeding, then advances the clock to just before and just after the moment something is due.
// Model changes are visible at once, while sprites need time to arrive, and input may be blocked
// in between. The helpers here reduce a board to its kinds, with or without their cells, so that
// two moments can be compared.
std::vector<int> sortedKinds(const nubo::MapNubo& board) {
    std::vector<int> kinds;
    for (const auto& tile : board.getTiles()) kinds.push_back(tile->getKind());
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// Keyed by cell, so the result does not depend on the order of the tile list, and two snapshots
// differ exactly when some cell holds another kind, has emptied or has filled.
std::map<std::pair<int, int>, int> kindsByCell(const nubo::MapNubo& board) {
    std::map<std::pair<int, int>, int> cells;
    for (const auto& tile : board.getTiles()) cells[{tile->getCellX(), tile->getCellY()}] = tile->getKind();
    return cells;
}

// Model, cells, sprites and drawing order agree for every tile.
void expectBoardConsistent(const nubo::MapNubo& board) {
    const NuboMap& model = board.getModel();
    int inModel = 0;
    // Counting from column and row 0 takes in the ring as well. Together with the match of each
    // tile to its own cell below, equal totals mean that no removed or moved tile has left a kind
    // behind in the model.
    for (int x = 0; x < model.width(); ++x) {
        for (int y = 0; y < model.height(); ++y) inModel += model.typeGrid(x, y) > 0;
    }
    EXPECT_EQ(inModel, board.countCardOnMap());
    for (const auto& tile : board.getTiles()) {
        const int x = tile->getCellX();
        const int y = tile->getCellY();
        EXPECT_EQ(model.typeGrid(x, y), tile->getKind()) << "cell " << x << ", " << y;
        EXPECT_EQ(model.collisionGrid(x, y), tile->getBlocking()) << "cell " << x << ", " << y;
        EXPECT_TRUE(x >= 1 && x <= board.getColumns() && y >= 1 && y <= board.getRows());
        EXPECT_EQ(tile->getLocalZOrder(), board.getRows() * y + x);
        // A moving tile already has its new cell but not yet the position of that cell, so only
        // resting tiles can be compared.
        if (tile->isIdle()) {
            EXPECT_EQ(tile->getPosition(), nubo::createPositionFromMap(static_cast<float>(x), static_cast<float>(y),
                                                                       board.getCellSize(), board.getRows()));
        }
    }
}

class MapNuboFlowTest : public BoardFixture {};

// No layout file ships for this level: the board is dealt full.
constexpr int kLevelWithoutLayout = 999;

TEST_F(MapNuboFlowTest, DealsAFullBoardInPairsAndLeavesAMove) {
    dealBoard(8, 5, kLevelWithoutLayout, 0, 1, 12);
    EXPECT_EQ(board->countCardOnMap(), 40);
    std::map<int, int> perKind;
    for (const auto& tile : board->getTiles()) ++perKind[tile->getKind()];
    // Counts how many kinds occur how often. 40 tiles are 20 pairs: each of the 12 kinds gets one,
    // and the other 8 pairs go to 8 different kinds. That makes 8 kinds with 4 tiles and 4 kinds
    // with 2.
    std::map<int, int> spread;
    for (auto [kind, times] : perKind) ++spread[times];
    EXPECT_EQ(spread, (std::map<int, int>{{2, 4}, {4, 8}}));
    EXPECT_TRUE(board->isExistPath());
    // The size includes the ring, one cell on each side: (8 + 2) * 50 by (5 + 2) * 50.
    EXPECT_EQ(board->getMapSize(), engine::Size(500, 350));
    expectBoardConsistent(*board);
    for (const auto& tile : board->getTiles()) {
        EXPECT_FALSE(tile->isPictureShown());
        EXPECT_FALSE(tile->isFaceDown());
    }
    // Seeded with the time in whole seconds: the same second deals the same board.
    const auto first = kindsByCell(*board);
    board->removeFromParent();
    dealBoard(8, 5, kLevelWithoutLayout, 0, 1, 12);
    EXPECT_EQ(kindsByCell(*board), first);
    ASSERT_NE(board->getComboRing(), nullptr);
    EXPECT_EQ(board->getComboRing()->getParent(), scene);
    EXPECT_EQ(board->getComboRing()->getLocalZOrder(), 2);
    EXPECT_EQ(board->getComboRing()->getPercentage(), 0.0f);
}

TEST_F(MapNuboFlowTest, BrokenLayoutDealsNothingButStillMakesTheComboRing) {
    testsupport::TempDir levels;
    std::filesystem::create_directories(levels.file("CSV"));
    // Level 3 breaks off in the middle of its JSON and cannot be parsed. Level 4 parses but is
    // larger than the 4 x 2 board it is dealt on.
    std::ofstream(levels.file("CSV/level3.json")) << "{\"tiles\": [[1, 1";
    std::ofstream(levels.file("CSV/level4.json")) << "{\"tiles\": [[1, 1, 1, 1, 1], [0, 1, 1, 0, 9], [1, 1]]}";
    engine::FileUtils::getInstance().setResourceRoot(levels.path());
    testsupport::LogCapture log;
    dealBoard(4, 2, 3);
    EXPECT_EQ(board->countCardOnMap(), 0);
    EXPECT_TRUE(log.contains("Failed map  : ")) << log.joined();
    ASSERT_NE(board->getComboRing(), nullptr);
    EXPECT_EQ(board->getComboRing()->getParent(), scene);
    // Too long and too many rows: what fits is dealt.
    board->removeFromParent();
    // The ring is a child of the scene and not of the board, so it has to be taken off separately.
    board->getComboRing()->removeFromParent();
    dealBoard(4, 2, 4);
    // Four tiles from the first row and two from the second. The fifth column and the third row
    // fall outside.
    EXPECT_EQ(board->countCardOnMap(), 6);
    EXPECT_TRUE(log.contains("cells beyond it are ignored"));
}

TEST_F(MapNuboFlowTest, DownShiftMovesAtOnceInTheModelAndBlocksInputUntilTilesRest) {
    // Column by column the bomb finds the A pair first; D and B above it drop one row.
    drawnBoard({"DB", "AA", "CE"}, 2);
    Card* d = tileAt(1, 1);
    const engine::Vec2 start = d->getPosition();
    board->removeRandomCouple();
    EXPECT_EQ(d->getCell(), (MapPosition{1, 2}));
    EXPECT_EQ(tileAt(2, 2)->getKind(), 2);
    EXPECT_EQ(board->getModel().typeGrid(1, 1), 0);
    EXPECT_EQ(board->getModel().typeGrid(1, 2), 4);
    EXPECT_FALSE(d->isIdle());
    EXPECT_EQ(d->getPosition(), start);  // still travelling
    EXPECT_FALSE(board->isTouchEnabled());
    EXPECT_EQ(owner.itemSwitches, std::vector<bool>{false});
    tapCell(1, 3);  // ignored while tiles move
    EXPECT_EQ(board->getSelectedTile(), nullptr);

    // Longer than the 0.2 s a tile's move takes, so the tiles have come to rest and input is back.
    advance(0.25);
    EXPECT_TRUE(d->isIdle());
    EXPECT_TRUE(board->isTouchEnabled());
    EXPECT_EQ(owner.itemSwitches, (std::vector<bool>{false, true}));
    expectBoardConsistent(*board);
}

TEST_F(MapNuboFlowTest, TouchHeldWhenInputIsBlockedDoesNotLockTheBoard) {
    drawnBoard({"DB", "AA", "CE"}, 2);
    auto& events = director.getEventDispatcher();
    // The finger rests on C, which lies below the removed pair and so neither leaves nor moves. If
    // the board went on waiting for this touch to end, the tap at the end would select nothing.
    events.touchBegan(3, worldOf(tileAt(1, 3)));
    board->removeRandomCouple();
    events.touchEnded(3, worldOf(tileAt(1, 3)));  // the blocked board does not hear it
    advance(0.25);
    ASSERT_TRUE(board->isTouchEnabled());
    tapCell(1, 3);
    EXPECT_EQ(board->getSelectedTile(), tileAt(1, 3));
}

TEST_F(MapNuboFlowTest, StillTypeMovesNothingAndKeepsInput) {
    drawnBoard({"DB", "AA", "CE"}, 1);
    board->removeRandomCouple();
    EXPECT_TRUE(board->isTouchEnabled());
    EXPECT_TRUE(owner.itemSwitches.empty());
    // D, kind 4, stays in the top row above the gap.
    EXPECT_EQ(tileAt(1, 1)->getKind(), 4);
}

TEST_F(MapNuboFlowTest, FlipTypeTurnsFaceDownTilesUpAndAFewOthersDown) {
    // Which tiles turn down is left to chance, so the rules are tried with several seeds.
    for (long seed = 1; seed <= 12; ++seed) {
        engine::TimeSource::setFixed(kNow + seed);
        drawnBoard({"AABCD", "BCDEE"}, 8);
        board->flipCard();
        advance(1.05);
        // Seeding only after the opening turn keeps anything drawn before it from shifting the
        // sequence the removal starts with.
        srand48(seed);
        Card* down1 = tileAt(3, 1);
        Card* down2 = tileAt(4, 2);
        down1->flipCard(false, 0.2f);
        down2->flipCard(false, 0.2f);
        advance(0.25);
        ASSERT_TRUE(down1->isFaceDown());
        tapCell(1, 1);
        tapCell(2, 1);
        ASSERT_EQ(board->countCardOnMap(), 8);
        // The facing changes as soon as a turn starts, so it can be read before the picture
        // follows.
        EXPECT_FALSE(down1->isFaceDown());
        EXPECT_FALSE(down2->isFaceDown());
        int faceDown = 0;
        for (const auto& tile : board->getTiles()) faceDown += tile->isFaceDown();
        EXPECT_LE(faceDown, 2) << "seed " << seed;
        // Tiles turning up do not block input by themselves; it is blocked just when at least one
        // tile was turned down.
        EXPECT_EQ(board->isTouchEnabled(), faceDown == 0);
        advance(0.25);
        EXPECT_TRUE(board->isTouchEnabled());
        for (const auto& tile : board->getTiles()) EXPECT_EQ(tile->isPictureShown(), !tile->isFaceDown());
        board->removeFromParent();
    }
}

TEST_F(MapNuboFlowTest, StalledBoardReshufflesAFifthOfASecondLater) {
    // The Q pair joins through the ring; once it is gone nothing joins.
    drawnBoard({"QCDEFQ", "GABHIJ", "KBALMN", "OPRSTU"});
    const std::vector<int> kinds = sortedKinds(*board);
    tapCell(1, 1);
    tapCell(6, 1);
    ASSERT_EQ(board->countCardOnMap(), 22);
    // The two A and two B tiles in the middle sit diagonally and shut each other in, and the other
    // 18 kinds occur once, so no move is left.
    const auto stalled = kindsByCell(*board);
    EXPECT_TRUE(board->isScheduled("reloadNuboForce"));
    // The reshuffle is due 0.2 s after the removal: the first look comes at 0.1 s, the second at
    // 0.25 s.
    advance(0.1);
    EXPECT_EQ(kindsByCell(*board), stalled);
    advance(0.15);
    EXPECT_NE(kindsByCell(*board), stalled);
    EXPECT_TRUE(board->isExistPath());
    std::vector<int> left = kinds;
    left.erase(std::remove(left.begin(), left.end(), 17), left.end());  // the two Q tiles
    EXPECT_EQ(sortedKinds(*board), left);
    expectBoardConsistent(*board);
}

TEST_F(MapNuboFlowTest, ShuffleItemWaitsForAHeldTouchAndSkipsTheLastPair) {
    drawnBoard({"ABC", "CAB", "BCA"});
    const auto before = kindsByCell(*board);
    // A shuffle now would put another kind under the finger, so the item does nothing until the
    // touch ends.
    director.getEventDispatcher().touchBegan(2, worldOf(tileAt(1, 1)));
    board->reloadNubo();
    EXPECT_EQ(kindsByCell(*board), before);
    director.getEventDispatcher().touchEnded(2, worldOf(tileAt(1, 1)));
    board->reloadNubo();
    EXPECT_NE(kindsByCell(*board), before);
    EXPECT_TRUE(board->isExistPath());
    expectBoardConsistent(*board);

    board->removeFromParent();
    drawnBoard({"A.", ".B"});
    const auto two = kindsByCell(*board);
    board->reloadNubo();
    EXPECT_EQ(kindsByCell(*board), two);
}

TEST_F(MapNuboFlowTest, LevelStartTurnShowsEveryPictureWithoutBlockingInput) {
    drawnBoard({"AB", "BA"});
    board->flipCard();
    EXPECT_TRUE(board->isTouchEnabled());
    // Before the halfway point of the turn the tiles are already busy but still show their
    // backgrounds.
    advance(0.4);
    EXPECT_FALSE(tileAt(1, 1)->isPictureShown());
    EXPECT_FALSE(tileAt(1, 1)->isIdle());
    advance(0.7);
    for (const auto& tile : board->getTiles()) {
        EXPECT_TRUE(tile->isPictureShown());
        EXPECT_TRUE(tile->isIdle());
    }
}

// 13 x 8 endless board (104 cells) with 12 tiles: additions every 0.5 s, then every 1 s from 14 tiles.
TEST_F(MapNuboFlowTest, EndlessFeedingFollowsTheTileCount) {
    std::vector<std::string> rows(8, std::string(13, '.'));
    rows[0] = "ABCDEFABCDEF.";
    // The last argument is the mode; 1 makes the board endless, so that it is fed with new tiles.
    drawnBoard(rows, 1, 1);
    // At 60 frames a second half a second is 30 frames, so 29 frames are just too few and 31
    // enough. The next addition is a full second later, near frame 90: the checks fall at frames
    // 89 and 93.
    step(29);
    EXPECT_EQ(board->countCardOnMap(), 12);
    step(2);
    EXPECT_EQ(board->countCardOnMap(), 14);
    step(58);
    EXPECT_EQ(board->countCardOnMap(), 14);
    step(4);
    EXPECT_EQ(board->countCardOnMap(), 16);
    // Fed tiles are appended to the list, so those from index 12 on are the new ones.
    for (size_t i = 12; i < board->getTiles().size(); ++i) {
        const Card* added = board->getTiles()[i];
        EXPECT_GE(added->getKind(), 1);
        EXPECT_LE(added->getKind(), board->getKindCount());
        EXPECT_EQ(added->getBlocking(), 1);
    }
    EXPECT_FALSE(board->getTiles()[15]->isIdle()) << "a fed tile arrives turning face up";
    advance(0.3);
    ASSERT_EQ(board->countCardOnMap(), 16);
    for (size_t i = 12; i < board->getTiles().size(); ++i) {
        EXPECT_TRUE(board->getTiles()[i]->isPictureShown()) << i;
        EXPECT_TRUE(board->getTiles()[i]->isIdle()) << i;
    }
    expectBoardConsistent(*board);
}

TEST_F(MapNuboFlowTest, EndlessFeedingWaitsOnlyInPlayAndRestartsAtARemoval) {
    std::vector<std::string> rows(8, std::string(13, '.'));
    for (int y = 0; y < 7; ++y) rows[static_cast<size_t>(y)] = "ABCDEFGHIJKLM";
    rows[7] = "NNOPQRSTUVWXY";  // 104 tiles but one empty cell left by nothing: a full board less 0
    rows[7][12] = '.';
    drawnBoard(rows, 1, 1);
    ASSERT_EQ(board->countCardOnMap(), 103);
    // Feeding runs in play state 2 only, so ten seconds in state 1 add nothing, though a cell is
    // free.
    board->setPlayStatus(1);
    advance(10);
    EXPECT_EQ(board->countCardOnMap(), 103);
    board->setPlayStatus(2);
    advance(4.9);
    // The N pair goes 4.9 s into the 5 s wait. Had the wait not started again here, tiles would
    // arrive 0.1 s later; instead they come 5 s after the removal.
    tapCell(1, 8);
    tapCell(2, 8);
    ASSERT_EQ(board->countCardOnMap(), 101);
    advance(4.9);
    EXPECT_EQ(board->countCardOnMap(), 101);
    advance(0.2);
    EXPECT_EQ(board->countCardOnMap(), 103);  // three empty cells: two added
    advance(5.1);
    EXPECT_EQ(board->countCardOnMap(), 104);  // one empty cell: one added
    advance(5.1);
    EXPECT_EQ(board->countCardOnMap(), 104);  // full: nothing, and no failure
}

TEST_F(MapNuboFlowTest, EndlessRampReachesItsLimits) {
    std::vector<std::string> rows(8, "ABCDEFGHIJKLM");
    // With all 104 cells taken, feeding has no room to add anything, so only the interval and the
    // number of kinds change with time.
    drawnBoard(rows, 1, 1);
    board->setKindCount(20);
    // An eighth of a second is exact in binary, so thousands of frames add up without rounding
    // error.
    runner.setDt(0.125f);
    advance(90);
    EXPECT_EQ(board->getFeedInterval(), 4.0f);
    EXPECT_EQ(board->getKindCount(), 25);
    advance(180.5);
    EXPECT_EQ(board->getFeedInterval(), 2.0f);
    EXPECT_EQ(board->getKindCount(), 30);
    // The values read at 270.5 s and at 450.5 s are the same, which shows that both have stopped
    // at their limits.
    advance(180);
    EXPECT_EQ(board->getFeedInterval(), 2.0f);
    EXPECT_EQ(board->getKindCount(), 30);
}

}  // namespace
