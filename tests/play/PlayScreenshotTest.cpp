// Headless pictures of the play screen and its popups, drawn by the software renderer and saved as
// PNG files under screenshots/ in the test's working directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayTestEnv.h"
#include "support/RenderFixture.h"
#include "host/HostCalls.h"
#include "play/PlayNormal.h"
#include "shell/ui/DailyReward.h"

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
