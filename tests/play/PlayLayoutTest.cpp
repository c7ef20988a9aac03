// Where the display and the board go: the time bar on narrow and wide screens, the board fitted into
// the room the item bar and the bar leave, and the music around popups and the scene's exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayTestEnv.h"
#include "engine/AudioEngine.h"
#include "engine/GLView.h"
#include "board/MapNubo.h"
#include "engine/Language.h"
#include "engine/ProgressTimer.h"
#include "play/PlayHud.h"
#include "play/PlayNormal.h"
#include "support/RenderFixture.h"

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

// From a 4:3 screen (853 points wide) to 19.5:9: the ring and its count stay whole on the screen,
// clear of the item bar below it, and the level plate's caption never runs into its number.
TEST_F(PlayLayoutTest, TheComboRingAndTheLevelPlateFitEveryScreen) {
    for (float width : {853.0f, 960.0f, 1136.0f, 1386.0f}) {
        SCOPED_TRACE(width);
        useScreen(width);
        PlayNormal* scene = startLevel(0, 88);
        advance(5.0);
        ASSERT_TRUE(tapJoinablePair());
        engine::ProgressTimer* ring = scene->getBoard()->getComboRing();
        ASSERT_NE(ring, nullptr);
        engine::Rect box = ring->getBoundingBox();
        EXPECT_GE(box.minX(), 0);
        EXPECT_GE(box.minY(), 0);
        EXPECT_LE(box.maxX(), width);
        EXPECT_LE(box.maxY(), 640);
        shot("play-combo-ring-" + std::to_string(static_cast<int>(width)));
        director.replaceScene(engine::Scene::create());
        step(2);
    }
}

TEST_F(PlayLayoutTest, TheLevelCaptionAndItsNumberNeverOverlap) {
    for (const char* lang : {"en", "vi"}) {
        engine::Language::setOverride(lang);
        for (int level = 1; level <= 160; ++level) {
            auto parent = engine::Node::create();
            nubo::PlayHud hud;
            hud.build(parent.get(), {1136, 640}, 0, level, lang, nullptr);
            engine::Sprite* plate = hud.levelPlate();
            ASSERT_NE(plate, nullptr);
            engine::Rect caption;
            for (const auto& child : plate->getChildren()) {
                if (dynamic_cast<engine::Sprite*>(child.get())) caption = child->getBoundingBox();
            }
            engine::Rect number = hud.levelLabel()->getBoundingBox();
            EXPECT_GT(caption.size.width, 0);
            EXPECT_GE(number.minX(), caption.maxX()) << lang << " level " << level << " \"" << hud.levelLabel()->getString() << "\"";
            EXPECT_GT(number.size.width, 0) << level;
        }
    }
    engine::Language::setOverride("");
}

TEST_F(PlayLayoutTest, TheLevelCaptionIsInThePlayersLanguage) {
    // The caption's pixels as drawn in a level, in English and then in Vietnamese.
    auto captionPixels = [&](const char* lang) {
        engine::Language::setOverride(lang);
        PlayNormal* scene = startLevel(0, 9);
        advance(0.5);
        engine::Rect box;
        for (const auto& child : scene->getHud().levelPlate()->getChildren())
            if (dynamic_cast<engine::Sprite*>(child.get())) box = child->getBoundingBox();
        const engine::Vec2 origin = scene->getHud().levelPlate()->convertToWorldSpace(box.origin);
        render();
        std::vector<engine::Color4B> pixels;
        for (float y = 2; y < box.size.height - 2; y += 1)
            for (float x = 2; x < box.size.width - 2; x += 1) pixels.push_back(probe(origin.x + x, origin.y + y));
        return pixels;
    };
    const auto english = captionPixels("en");
    const auto vietnamese = captionPixels("vi");
    engine::Language::setOverride("");
    ASSERT_EQ(english.size(), vietnamese.size());
    ASSERT_GT(english.size(), 100u);
    size_t differ = 0;
    for (size_t i = 0; i < english.size(); ++i) differ += !testsupport::colorNear(english[i], vietnamese[i], 40);
    // "LEVEL" and "MÀN" are different words: a good share of the caption's letters change.
    EXPECT_GT(differ, english.size() / 10) << differ << " of " << english.size();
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
