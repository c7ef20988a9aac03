// Headless pictures of the play screen and its popups, drawn by the software renderer and saved as
// PNG files under screenshots/ in the test's working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "PlayTestEnv.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "engine/HttpResponse.h"
#include "host/HostCalls.h"
#include "play/PlayNormal.h"
#include "shell/ui/DailyReward.h"
#include "support/RenderFixture.h"

namespace {

using nubo::PlayNormal;

class PlayScreenshotTest : public playtest::PlayTestEnv {
protected:
    void expectShot(const std::string& name) {
        std::string path = shot(name);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 10'000u) << path;  // a drawn frame, not an empty one
    }
};

TEST_F(PlayScreenshotTest, ALevelInPlayAndItsPopups) {
    PlayNormal* scene = startLevel(0, 9);
    advance(5.0);
    for (int pairs = 0; pairs < 3; ++pairs) tapJoinablePair();
    ASSERT_TRUE(tapJoinablePair());
    step(6);  // the lightning of the last pair is still drawn
    expectShot("play-level");

    pressBack();
    advance(1.0);
    expectShot("play-pause");
    tapNamed(scene->getCurrentPopup(), "continue");

    host->setIntAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "getVideoCampainOrvel", 1);
    host->setBoolAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "isVideoExist", true);
    tapAndStep(scene->getHud().shopButton());
    advance(1.0);
    expectShot("play-shop");
}

TEST_F(PlayScreenshotTest, TheBuyTimeOfferAndTheLoseScreen) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }));
    advance(1.0);
    expectShot("play-buy-time");
    tapNamed(scene->getCurrentPopup(), "menu");
    advance(1.0);
    expectShot("play-lose");
}

TEST_F(PlayScreenshotTest, TheBuyTimeTitleIsARibbonLikeThePausePopups) {
    // The share of a popup's title box, as drawn, that is the ribbon's orange.
    auto orangeShare = [&](engine::Node* title) {
        const engine::Rect box = title->getBoundingBox();
        const engine::Vec2 origin = title->getParent()->convertToWorldSpace(box.origin);
        int orange = 0, all = 0;
        for (float y = box.size.height * 0.3f; y < box.size.height * 0.7f; y += 2)
            for (float x = box.size.width * 0.25f; x < box.size.width * 0.75f; x += 2, ++all) {
                const engine::Color4B c = probe(origin.x + x, origin.y + y);
                orange += c.r > 200 && c.g > 90 && c.g < 210 && c.b < 110;
            }
        return all ? static_cast<float>(orange) / static_cast<float>(all) : 0.0f;
    };
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    pressBack();
    advance(1.0);
    render();
    engine::Node* pauseTitle = find(scene->getCurrentPopup(), "title");
    ASSERT_NE(pauseTitle, nullptr);
    const float pauseOrange = orangeShare(pauseTitle);
    const float pauseTitleY = pauseTitle->getPositionY();
    tapNamed(scene->getCurrentPopup(), "continue");

    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }));
    advance(1.0);
    ASSERT_EQ(scene->getCurrentPopup()->getName(), "buy-time-popup");
    engine::Node* title = find(scene->getCurrentPopup(), "title");
    ASSERT_NE(title, nullptr);
    render();
    EXPECT_FLOAT_EQ(title->getPositionY(), pauseTitleY);
    EXPECT_GT(pauseOrange, 0.3f);
    EXPECT_GT(orangeShare(title), 0.3f) << "a ribbon like the pause popup's (" << pauseOrange << ")";
    // It leaves the close button free.
    const engine::Rect close = find(scene->getCurrentPopup(), "close")->getBoundingBox();
    EXPECT_FALSE(testsupport::boxesOverlap(title->getBoundingBox(), close));
}

TEST_F(PlayScreenshotTest, TheEndlessHelpTellsItsOwnRulesNotTheStars) {
    // Gold in the two rows where the normal page shows its rows of stars (the third panel).
    auto goldInStarRows = [&] {
        int gold = 0;
        for (float row : {262.0f, 330.0f})  // rows of the page, from its top; the page fills the screen
            for (float y = row - 10; y <= row + 10; y += 1)
                for (float x = 840; x <= 924; x += 1) {
                    const engine::Color4B c = probe(x, 620 - y);
                    gold += c.r > 220 && c.g > 160 && c.b < 90;
                }
        return gold;
    };
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PlayNormal* scene = startLevel(mode, mode == 0 ? 1 : 0);
        advance(4.0);
        tapAndStep(scene->getItemBar().helpButton());
        advance(1.0);
        ASSERT_NE(scene->getCurrentPopup(), nullptr);
        ASSERT_EQ(scene->getCurrentPopup()->getName(), "help-popup");
        expectShot(mode == 0 ? "play-help" : "play-help-endless");
        render();
        if (mode == 0) {
            EXPECT_GT(goldInStarRows(), 300);
        } else {
            EXPECT_LT(goldInStarRows(), 30);
        }
        tapNamed(scene->getCurrentPopup(), "close");
    }
}

TEST_F(PlayScreenshotTest, TheWinScreenWithStars) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 10));
    advance(1.0);
    expectShot("play-win");
}

TEST_F(PlayScreenshotTest, EndlessPlayLongAfterTheFirstBoardShowsEveryFedTile) {
    PlayNormal* scene = startLevel(1, 0);
    advance(5.0);
    nubo::MapNubo* board = scene->getBoard();
    ASSERT_NE(board, nullptr);
    std::set<const nubo::Card*> dealt;
    for (const auto& tile : board->getTiles()) dealt.insert(tile.get());
    auto dealtLeft = [&] {
        int n = 0;
        for (const auto& tile : board->getTiles()) n += dealt.count(tile.get()) > 0;
        return n;
    };
    // Match pairs until every dealt tile is gone: what is left came from the feeding.
    for (int frame = 0; frame < 60 * 600 && dealtLeft() > 0; ++frame) {
        if (!tapJoinablePair()) step();
    }
    ASSERT_EQ(dealtLeft(), 0) << "the first board was not cleared";
    advance(3.0);
    ASSERT_GT(board->countCardOnMap(), 6);
    // Between two feedings: no tile is in the middle of its turn.
    ASSERT_TRUE(stepUntil([&] {
        for (const auto& tile : board->getTiles()) if (!tile->isIdle()) return false;
        return true;
    }, 120));
    for (const auto& tile : board->getTiles()) {
        EXPECT_TRUE(tile->isPictureShown()) << "a fed tile at " << tile->getCellX() << ", " << tile->getCellY();
    }
    expectShot("play-endless-fed-tiles");
}

TEST_F(PlayScreenshotTest, TheDailyGiftWaitsForTheTilesToFinishTurning) {
    PlayNormal* scene = startLevel(0, 1);
    nubo::MapNubo* board = scene->getBoard();
    ASSERT_NE(board, nullptr);
    auto turning = [&] {
        for (const auto& tile : board->getTiles()) if (!tile->isIdle()) return true;
        return false;
    };
    ASSERT_TRUE(stepUntil(turning, 60 * 10)) << "the level-start turn never began";
    // The server's time arrives in the middle of the turn.
    nubo::DailyReward* reward = nubo::DailyReward::system();
    engine::HttpResponse reply;
    reply.succeed = true;
    reply.responseCode = 200;
    reply.body = "1700000000";
    reward->onRequestCompleted(reply);
    step();
    EXPECT_NE(reward->getState(), nubo::DailyReward::State::Showing) << "no dialog while tiles turn";
    ASSERT_TRUE(stepUntil([&] { return reward->getState() == nubo::DailyReward::State::Showing; }, 60 * 3));
    EXPECT_FALSE(turning());
    for (const auto& tile : board->getTiles()) EXPECT_TRUE(tile->isPictureShown());
    advance(1.2);
    expectShot("play-daily-gift-after-the-turn");
}

TEST_F(PlayScreenshotTest, TheDailyGiftDialog) {
    startLevel(0, 1);
    replyServerTime("1700000000");
    nubo::DailyReward* reward = nubo::DailyReward::system();
    ASSERT_TRUE(stepUntil([&] { return reward->getState() != nubo::DailyReward::State::Waiting; }));
    ASSERT_EQ(reward->getState(), nubo::DailyReward::State::Showing);
    advance(1.2);
    expectShot("play-daily-gift");

    // The dialog (480 x 360) has landed in the middle: its title ribbon is drawn near its top edge, and
    // the line telling how to collect fills its lower half.
    const float cx = 568, cy = 320;
    engine::Color4B ribbon = probe(cx - 100, cy + 102);
    EXPECT_GT(ribbon.r, 170) << testsupport::describe(ribbon);
    EXPECT_LT(ribbon.g, 150) << testsupport::describe(ribbon);
    const engine::Color4B ground = probe(cx - 200, cy - 88);
    int drawn = 0;
    for (float x = cx - 150; x <= cx + 150; x += 3) drawn += !testsupport::colorNear(probe(x, cy - 88), ground, 40);
    EXPECT_GT(drawn, 20);
}

}  // namespace
