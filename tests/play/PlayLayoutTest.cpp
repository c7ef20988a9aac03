// Where the display and the board go: the time bar on narrow and wide screens, the board fitted into
// the room the item bar and the bar leave, and the music around popups and the scene's exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PlayTestEnv.h"
#include "engine/AudioEngine.h"
#include "engine/GLView.h"
#include "play/PlayNormal.h"

namespace {

using nubo::PlayNormal;

class PlayLayoutTest : public playtest::PlayTestEnv {
protected:
    void useScreen(float width) {
        director.getOpenGLView()->setFrameSize({width, 640});
        director.getOpenGLView()->setDesignResolutionSize(width, 640, engine::ResolutionPolicy::ShowAll);
    }
    static float expectedBoardScale(const PlayNormal* scene, float width) {
        float boom = scene->getItemBar().boomWidth();
        float bar = scene->getHud().barHeight();
        engine::Size holder = scene->getBoardHolder()->getContentSize();
        return std::min({(width - boom - 6) / holder.width, (640 - bar) / holder.height, 3.0f});
    }
};

TEST_F(PlayLayoutTest, TheTimeBarShrinksOnlyOnScreensNarrowerThanItsDesign) {
    struct Case {
        float width;
        float barScale;
    };
    for (Case c : {Case{1136, 1.0f}, Case{1280, 1.0f}, Case{960, 960.0f / 1136}}) {
        SCOPED_TRACE(c.width);
        useScreen(c.width);
        PlayNormal* scene = startLevel(0, 1);
        EXPECT_FLOAT_EQ(scene->getHud().timeBarBack()->getScale(), c.barScale);
        EXPECT_FLOAT_EQ(scene->getBoardHolder()->getScale(), expectedBoardScale(scene, c.width));
        // The board sits right of the item bar and below the time bar.
        engine::Rect box = scene->getBoardHolder()->getBoundingBox();
        EXPECT_GE(box.minX(), scene->getItemBar().boomWidth());
        EXPECT_LE(box.maxY(), 640 - scene->getHud().barHeight() + 3 * scene->getRows() + 1);
    }
}

TEST_F(PlayLayoutTest, TheBarsStarMarkersStandApartAndItShowsTheSecondsLeft) {
    PlayNormal* scene = startLevel(0, 1);
    const nubo::PlayHud& hud = scene->getHud();
    // Two separate marks, not one row of stars: a clear gap between the 2-star and the 3-star marker.
    EXPECT_LT(hud.starMarkTwo()->getBoundingBox().maxX() + 12, hud.starMarkThree()->getBoundingBox().minX());

    // The window at the bar's right end, clear of the bar, shows whole seconds rounded up.
    engine::Label* seconds = hud.secondsLabel();
    ASSERT_NE(seconds, nullptr);
    EXPECT_GT(seconds->getBoundingBox().minX(), hud.timeBar()->getBoundingBox().maxX());
    EXPECT_EQ(seconds->getString(), std::to_string(scene->getTimeLimit()) + "s");
    ASSERT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kPlaying; }));
    advance(0.5);
    EXPECT_EQ(seconds->getString(), std::to_string(static_cast<int>(std::ceil(scene->getTimeLeft()))) + "s");
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }));
    EXPECT_EQ(seconds->getString(), "0s");  // the clock ran out: never a negative count
}

TEST_F(PlayLayoutTest, ASmallBoardIsEnlargedAtMostThreefold) {
    useScreen(2400);
    director.getOpenGLView()->setDesignResolutionSize(2400, 1400, engine::ResolutionPolicy::ShowAll);
    PlayNormal* scene = startLevel(0, 1);
    EXPECT_FLOAT_EQ(scene->getBoardHolder()->getScale(), 3.0f);
}

TEST_F(PlayLayoutTest, PopupsPauseTheMusicAndLeavingTheSceneStopsIt) {
    auto& audio = engine::AudioEngine::getInstance();
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    pressBack();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    advance(1.0);
    tapNamed(scene->getCurrentPopup(), "continue");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    director.replaceScene(engine::Scene::create());
    step();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

}  // namespace
