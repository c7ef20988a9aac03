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
