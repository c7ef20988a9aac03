// A level played with the keyboard alone: the arrows steer the board's cursor, Enter and Space pick,
// P pauses, Tab and Enter work the pause popup, and a picture shows the cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "PlayTestEnv.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "engine/KeyCode.h"
#include "engine/MenuItem.h"
#include "play/PlayNormal.h"
#include "shell/ui/KeyboardNavigator.h"

namespace {

using engine::KeyCode;
using nubo::PlayNormal;

// Sends keys through the director's dispatcher as a player would, with the navigator installed for
// the length of each test.
class PlayKeyboardTest : public playtest::PlayTestEnv {
protected:
    void SetUp() override {
        PlayTestEnv::SetUp();
        // Installed after the base has set up the environment and removed before the base takes it
        // down, so the navigator does not outlive what it is attached to.
        keys.install();
    }
    void TearDown() override {
        keys.uninstall();
        PlayTestEnv::TearDown();
    }
    // Press and release arrive together, and the frame after them lets the effect show before the
    // caller looks.
    void press(KeyCode key) {
        director.getEventDispatcher().keyPressed(key);
        director.getEventDispatcher().keyReleased(key);
        step();
    }
    // Arrow keys until the cursor is on the cell (bounded): rows first, then along the row.
    bool steerTo(MapPosition cell) {
        nubo::MapNubo* board = play()->getBoard();
        // Without a cursor there is no position to steer from. The first arrow makes it appear,
        // and the loop then reads where it landed.
        if (!board->hasCursor()) press(KeyCode::Right);
        for (int i = 0; i < 80; ++i) {
            MapPosition at = board->getCursor();
            if (at == cell) return true;
            // The position is read afresh for every press instead of counting moves, so the
            // steering copes with a cursor that skips cells. Rows grow downwards: from row 5 to
            // row 3 it presses Up until the rows match, and only then moves sideways.
            if (at.y != cell.y) press(cell.y > at.y ? KeyCode::Down : KeyCode::Up);
            else press(cell.x > at.x ? KeyCode::Right : KeyCode::Left);
        }
        return false;
    }
    // The first joinable pair of idle, face-up tiles, as the finder sees them.
    std::optional<std::pair<MapPosition, MapPosition>> joinablePair() {
        nubo::MapNubo* board = play()->getBoard();
        // The search asks a local copy of the model, and takes the tiles themselves from the
        // board.
        NuboMap model = board->getModel();
        const auto& tiles = board->getTiles();
        for (size_t i = 0; i < tiles.size(); ++i)
            for (size_t j = i + 1; j < tiles.size(); ++j) {
                // Tiles that are still moving or of different kinds are passed over before the
                // costlier path test runs.
                if (!tiles[i]->isIdle() || !tiles[j]->isIdle() || tiles[i]->getKind() != tiles[j]->getKind()) continue;
                if (model.testGeneral(tiles[i]->getCell(), tiles[j]->getCell())) return std::make_pair(tiles[i]->getCell(), tiles[j]->getCell());
            }
        // No pair may simply mean that tiles are not idle yet, so the caller steps on and asks
        // again.
        return std::nullopt;
    }

    nubo::KeyboardNavigator keys;
};

// The cursor stays hidden from players who use no keys, and once shown it has to stop at the
// outermost tiles.
TEST_F(PlayKeyboardTest, TheCursorAppearsOnlyOnceAKeyIsUsedAndStopsAtTheEdge) {
    PlayNormal* scene = startLevel(0, 1);
    advance(5.0);
    nubo::MapNubo* board = scene->getBoard();
    EXPECT_FALSE(board->hasCursor());
    EXPECT_EQ(board->getCursorFrame(), nullptr) << "nothing drawn before a key";
    press(KeyCode::Left);
    ASSERT_TRUE(board->hasCursor());
    ASSERT_NE(board->getCursorFrame(), nullptr);
    MapPosition first = board->getCursor();
    // Held far to the left and to the top, it stays on the board's outermost tiles.
    for (int i = 0; i < 30; ++i) press(KeyCode::Left);
    for (int i = 0; i < 30; ++i) press(KeyCode::Up);
    MapPosition corner = board->getCursor();
    EXPECT_LE(corner.x, first.x);
    EXPECT_GE(corner.x, 1);
    EXPECT_GE(corner.y, 1);
    bool tileThere = false;
    // Compares the corner with every tile's cell, since being inside the board's range does not
    // yet mean that a tile is there.
    for (const auto& tile : board->getTiles()) tileThere |= tile->getCell() == corner;
    EXPECT_TRUE(tileThere) << "the cursor rests on tiles, not in the empty ring";
    press(KeyCode::Right);
    EXPECT_GT(board->getCursor().x, corner.x);
    shot("play-keyboard-cursor");
    EXPECT_TRUE(std::filesystem::exists("screenshots/play-keyboard-cursor.png"));
}

TEST_F(PlayKeyboardTest, AWholeLevelPlayedWithTheKeyboardAlone) {
    PlayNormal* scene = startLevel(0, 1);
    advance(5.0);
    nubo::MapNubo* board = scene->getBoard();
    int pairs = 0;
    bool space = false;
    // The guard counts waiting rounds as well as pairs, so a board that stops offering pairs ends
    // the loop and fails the count check below.
    for (int guard = 0; guard < 400 && board->countCardOnMap() > 0; ++guard) {
        auto pair = joinablePair();
        if (!pair) {
            step(5);
            continue;
        }
        ASSERT_TRUE(steerTo(pair->first)) << "pair " << pairs;
        press(space ? KeyCode::Space : KeyCode::Enter);
        ASSERT_TRUE(steerTo(pair->second)) << "pair " << pairs;
        // Read after the steering and just before the second pick, so the difference of 2 belongs
        // to this pair alone.
        const int before = board->countCardOnMap();
        press(space ? KeyCode::Space : KeyCode::Enter);
        EXPECT_EQ(board->countCardOnMap(), before - 2) << "pair " << pairs;
        // Alternates between Enter and Space, so both keys are shown to pick tiles in the same
        // level.
        space = !space;
        ++pairs;
        // Half a second for the board to settle before the next search.
        step(30);
    }
    EXPECT_EQ(board->countCardOnMap(), 0);
    EXPECT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kWon; }, 60 * 10));
}

TEST_F(PlayKeyboardTest, PPausesAndTheFocusWorksThePausePopup) {
    PlayNormal* scene = startLevel(0, 3);
    advance(5.0);
    // Gives the board a cursor first, so the test also covers the keys changing hands from the
    // board to the popup.
    press(KeyCode::Down);  // the board's cursor
    press(KeyCode::P);
    ASSERT_NE(scene->getCurrentPopup(), nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    advance(1.0);
    // Tab goes round the popup's buttons only; walk to "continue" and press it.
    engine::Node* popup = scene->getCurrentPopup();
    engine::Node* target = find(popup, "continue");
    ASSERT_NE(target, nullptr);
    bool reached = false;
    // Eight presses are the limit for reaching the button, which keeps a focus that never gets
    // there from looping forever.
    for (int i = 0; i < 8 && !reached; ++i) {
        press(KeyCode::Tab);
        engine::Node* focused = keys.focus().getFocused(popup);
        ASSERT_NE(focused, nullptr);
        bool inside = false;
        // Climbs from the focused node through its parents; meeting the popup on the way means
        // that the focus is inside it.
        for (const engine::Node* n = focused; n; n = n->getParent()) inside |= n == popup;
        EXPECT_TRUE(inside) << "the focus never leaves the popup";
        reached = focused == target;
    }
    ASSERT_TRUE(reached);
    shot("play-keyboard-pause-focus");
    // With the popup open, Enter has to press the focused button and not pick the tile under the
    // board's cursor.
    press(KeyCode::Enter);
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kPlaying);
}

}  // namespace
