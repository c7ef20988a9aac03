// The board's play loop driven by taps on real tiles: selection, failed pairs, removals with their
// effects, combo timing, the end of the game, the bomb, and pointers that must not outlive their tile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/DrawPath.h"
#include "engine/Label.h"

namespace {

using boardtest::BoardFixture;
using nubo::Card;
using Sounds = std::vector<std::string>;

const std::string kClick = "sound/sound-click.mp3";
const std::string kFailure = "sound/sound-click-failure.mp3";
const std::string kKill = "sound/sound-click-kill.mp3";

class MapNuboTouchTest : public BoardFixture {
protected:
    // Board children of one type.
    template <class T>
    std::vector<T*> childrenOf() const {
        std::vector<T*> found;
        for (const auto& child : board->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
        }
        return found;
    }
    std::vector<engine::Label*> popups() const { return childrenOf<engine::Label>(); }
};

TEST_F(MapNuboTouchTest, TapSelectsAndASecondTapOnTheSameTileUnselects) {
    drawnBoard({"AB", "BA"});
    Card* a = tileAt(1, 1);
    tap(a);
    EXPECT_EQ(board->getSelectedTile(), a);
    EXPECT_TRUE(a->isSelected());
    tap(a);
    EXPECT_EQ(board->getSelectedTile(), nullptr);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(takeSounds(), (Sounds{kClick, kClick}));
}

TEST_F(MapNuboTouchTest, FailedPairUnselectsAndTheNextTapSelectsAfresh) {
    drawnBoard({"AB", "BA"});
    tapCell(1, 1);
    tapCell(2, 1);
    EXPECT_EQ(board->getSelectedTile(), nullptr);
    EXPECT_FALSE(tileAt(2, 1)->isSelected());
    EXPECT_EQ(board->countCardOnMap(), 4);
    tapCell(2, 2);
    EXPECT_EQ(board->getSelectedTile(), tileAt(2, 2));
    EXPECT_EQ(takeSounds(), (Sounds{kClick, kFailure, kClick}));
}

TEST_F(MapNuboTouchTest, JoinedPairLeavesWithPathPopupsComboAndReport) {
    drawnBoard({"A#A", "..."});
    tapCell(1, 1);
    tapCell(3, 1);
    EXPECT_EQ(board->countCardOnMap(), 1);
    EXPECT_EQ(board->getModel().typeGrid(1, 1), 0);
    EXPECT_EQ(board->getModel().typeGrid(3, 1), 0);
    EXPECT_EQ(owner.combos, std::vector<int>{1});
    EXPECT_EQ(board->getCombo(), 1);
    EXPECT_EQ(board->getComboLabel()->getString(), "x1");
    EXPECT_EQ(board->getComboRing()->getPercentage(), 100.0f);
    EXPECT_EQ(board->getSelectedTile(), nullptr);
    EXPECT_EQ(takeSounds(), (Sounds{kClick, kKill}));

    // The U below the blocker: three segments, drawn as lightning.
    const auto paths = childrenOf<nubo::DrawPath>();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->getSegments().size(), 3u);
    EXPECT_EQ(paths[0]->getLocalZOrder(), 100);
    const auto labels = popups();
    ASSERT_EQ(labels.size(), 2u);
    for (auto* label : labels) EXPECT_EQ(label->getString(), "+5");

    advance(0.35);
    EXPECT_TRUE(childrenOf<nubo::DrawPath>().empty());
    EXPECT_EQ(childrenOf<Card>().size(), 1u);  // the removed tiles shrank and left the board
    advance(1.0);
    EXPECT_TRUE(popups().empty());
}

TEST_F(MapNuboTouchTest, ComboCountsRemovalsWithinThreeSeconds) {
    drawnBoard({"AABBCC", "DDEEFF", "GGHHII"});
    const auto removeRow = [&](int y, int x) {
        tapCell(x, y);
        tapCell(x + 1, y);
    };
    removeRow(1, 1);
    advance(2.9);
    removeRow(1, 3);
    advance(3.1);
    removeRow(1, 5);
    EXPECT_EQ(owner.combos, (std::vector<int>{1, 2, 1}));

    advance(3.1);
    EXPECT_EQ(board->getCombo(), 0);
    EXPECT_EQ(board->getComboLabel()->getString(), "");
    EXPECT_EQ(board->getComboRing()->getPercentage(), 0.0f);
    owner.combos.clear();
    for (int x : {1, 3, 5}) removeRow(2, x);
    // The third pop-ups of this run: +15 each, magenta.
    int magenta = 0;
    for (auto* label : popups()) {
        if (label->getString() != "+15") continue;
        EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 0, 255, 255));
        ++magenta;
    }
    EXPECT_EQ(magenta, 2);
    for (int x : {1, 3, 5}) removeRow(3, x);
    EXPECT_EQ(owner.combos, (std::vector<int>{1, 2, 3, 4, 5, 5}));
    EXPECT_EQ(board->getComboRing()->getColor(), engine::Color3B(0, 255, 0));
}

TEST_F(MapNuboTouchTest, TouchStartingOnEmptySpaceIsNotClaimed) {
    drawnBoard({"A.A"});
    auto& events = director.getEventDispatcher();
    const engine::Vec2 empty = board->convertToWorldSpace(nubo::createPositionFromMap(2, 1, kCell, 1));
    events.touchBegan(0, empty);
    events.touchEnded(0, worldOf(tileAt(1, 1)));
    EXPECT_EQ(board->getSelectedTile(), nullptr);
    EXPECT_TRUE(takeSounds().empty());
    // A tap ending over no tile leaves the selection as it is.
    tapCell(1, 1);
    events.touchBegan(1, worldOf(tileAt(3, 1)));
    events.touchEnded(1, empty);
    EXPECT_EQ(board->getSelectedTile(), tileAt(1, 1));
}

TEST_F(MapNuboTouchTest, NothingAnswersAfterEndGame) {
    drawnBoard({"AA"});
    tapCell(1, 1);
    board->endGame();
    tapCell(2, 1);
    tapCell(1, 1);
    EXPECT_EQ(board->countCardOnMap(), 2);
    EXPECT_TRUE(owner.combos.empty());
    EXPECT_EQ(takeSounds(), Sounds{kClick});
}

TEST_F(MapNuboTouchTest, BombRemovesTheEarliestJoinablePairOfTheList) {
    // List order is column by column: the A pair (through the ring above) comes before the B pair.
    const std::vector<std::string> drawing = {"ABA", "CBC"};
    for (int round = 0; round < 2; ++round) {
        drawnBoard(drawing);
        board->removeRandomCouple();
        EXPECT_EQ(board->getModel().typeGrid(1, 1), 0) << "round " << round;
        EXPECT_EQ(board->getModel().typeGrid(3, 1), 0) << "round " << round;
        EXPECT_EQ(board->countCardOnMap(), 4);
        board->removeFromParent();
    }
    EXPECT_EQ(owner.combos, (std::vector<int>{1, 1}));
}

TEST_F(MapNuboTouchTest, BombWithNoJoinablePairDoesNothing) {
    drawnBoard({"CDEF", "GABH", "IBAJ", "KLMN"});
    board->removeRandomCouple();
    EXPECT_EQ(board->countCardOnMap(), 16);
    EXPECT_TRUE(owner.combos.empty());
}

TEST_F(MapNuboTouchTest, SelectionAndTouchNeverOutliveTheirTile) {
    drawnBoard({"AAB", "CDB"});
    engine::WeakRef<Card> selected(tileAt(1, 1));
    tapCell(1, 1);
    director.getEventDispatcher().touchBegan(7, worldOf(tileAt(2, 1)));
    ASSERT_EQ(board->getTouchedTile(), tileAt(2, 1));
    board->removeRandomCouple();  // the A pair: the selected tile and the one under the finger
    EXPECT_EQ(board->getSelectedTile(), nullptr);
    EXPECT_EQ(board->getTouchedTile(), nullptr);
    // The finger comes up where the pair was: over no tile now.
    director.getEventDispatcher().touchEnded(7, board->convertToWorldSpace(nubo::createPositionFromMap(1, 1, kCell, 2)));
    advance(0.5);
    EXPECT_FALSE(selected);  // the tile itself is gone
    // The next tap starts a fresh selection rather than pairing with the removed tile.
    takeSounds();
    tapCell(3, 2);
    EXPECT_EQ(board->getSelectedTile(), tileAt(3, 2));
    EXPECT_EQ(takeSounds(), Sounds{kClick});
}

TEST_F(MapNuboTouchTest, LastPairLeavesAnEmptyBoardAndNoReshuffle) {
    drawnBoard({"A.", ".A"});
    tapCell(1, 1);
    tapCell(2, 2);
    EXPECT_EQ(board->countCardOnMap(), 0);
    EXPECT_TRUE(board->isExistPath());
    EXPECT_FALSE(board->isScheduled("reloadNuboForce"));
}

}  // namespace
