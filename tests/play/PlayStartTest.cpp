// The play scene from its building to the clock's start: parameters handed on, the "READY!"/"Go"
// sequence, the back key, the three notifications, achievements and the endless clock.
#include <gtest/gtest.h>

#include "PlayTestEnv.h"
#include "board/Card.h"
#include "board/LevelLayout.h"
#include "board/MapNubo.h"
#include "engine/AudioEngine.h"
#include "engine/Language.h"
#include "engine/MenuItemSprite.h"
#include "engine/NotificationCenter.h"
#include "engine/RecordingAudioBackend.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "host/GameSettings.h"
#include "host/VideoAds.h"
#include "play/PlayNormal.h"
#include "store/UserData.h"

namespace {

using nubo::PlayNormal;

// Drives the scene through its first four seconds and through calls that reach it from outside.
// The helpers read the current scene through play() and count what the recording audio backend was
// asked to play. Frame numbers translate at 60 a second, so frame 180 is 3.0 s.
class PlayStartTest : public playtest::PlayTestEnv {
protected:
    // Tiles are dealt with their pictures hidden; the turn shows them half way through.
    bool everyTile(bool (nubo::Card::*test)() const) const {
        for (const auto& tile : play()->getBoard()->getTiles()) {
            if (!(tile.get()->*test)()) return false;
        }
        return true;
    }
    // Not the opposite of everyTile: when only some tiles pass the test, both return false. A
    // board without tiles satisfies both.
    bool noTile(bool (nubo::Card::*test)() const) const {
        for (const auto& tile : play()->getBoard()->getTiles()) {
            if ((tile.get()->*test)()) return false;
        }
        return true;
    }
    // Frames of 1/60 s since the scene went on stage (startLevel steps the first one).
    void stepTo(int frame) { step(frame - static_cast<int>(runner.getFrame())); }

    engine::RecordingAudioBackend& audio() { return *engine::AudioEngine::getInstance().getRecording(); }
    // Counts the requests made so far, not the sounds still playing, so an effect that has ended
    // still counts.
    size_t effectsPlayed(const std::string& file) {
        return audio().requestsOf(engine::AudioRequest::Kind::PlayEffect, file).size();
    }
};

TEST_F(PlayStartTest, TheBoardGetsTheLevelsParameters) {
    PlayNormal* scene = startLevel(0, 9);
    nubo::MapNubo* board = scene->getBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getColumns(), 10);
    EXPECT_EQ(board->getRows(), 5);
    EXPECT_EQ(board->getLevelType(), 1);
    EXPECT_EQ(board->getKindCount(), 14);
    // The layout is loaded a second time, apart from the scene and with the same 10 x 5 size, so
    // the tile count is compared with the level's data and not with the board's own view of it.
    nubo::LevelLayout layout(10, 5);
    ASSERT_TRUE(layout.load(9));
    EXPECT_EQ(board->countCardOnMap(), layout.tileCount());
    EXPECT_FLOAT_EQ(scene->getTimeLeft(), 85.0f);
    EXPECT_EQ(scene->getHud().levelLabel()->getString(), "2-1");
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    EXPECT_EQ(host->callsTo("trackScreenName").at(0).args[0].asText(), "PlayGame Screen Normal Android map 9");
    EXPECT_EQ(host->callsTo("showAds").size(), 1u);
}

TEST_F(PlayStartTest, TilesTurnFaceUpAtThreeSecondsAndTheClockStartsAtFour) {
    PlayNormal* scene = startLevel(0, 1);
    EXPECT_EQ(effectsPlayed("sound/ready.mp3"), 1u);
    // The last frame before the turn. Hidden pictures and idle tiles have to hold here, or the
    // change at frame 180 would prove nothing.
    stepTo(179);  // 2.98 s
    EXPECT_TRUE(noTile(&nubo::Card::isPictureShown));
    EXPECT_TRUE(everyTile(&nubo::Card::isIdle));
    EXPECT_EQ(effectsPlayed("sound/go.mp3"), 1u);  // "Go" came at 2.0 s
    EXPECT_NE(find(scene, "ready"), nullptr);
    stepTo(180);  // 3.0 s: every tile starts its turn and "Go" leaves
    EXPECT_TRUE(noTile(&nubo::Card::isIdle));
    EXPECT_EQ(find(scene, "ready"), nullptr);
    // 31 frames after the turn began, a little over half a second: the pictures are out by now,
    // though the turn itself is not required to be over.
    stepTo(211);
    EXPECT_TRUE(everyTile(&nubo::Card::isPictureShown));
    // Frames 239 and 241 lie on either side of 4.0 s: before it the clock still holds its full 75
    // s and no music plays, after it some time is gone.
    stepTo(239);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    EXPECT_FLOAT_EQ(scene->getTimeLeft(), 75.0f);
    EXPECT_FALSE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
    stepTo(241);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kPlaying);
    EXPECT_LT(scene->getTimeLeft(), 75.0f);
    EXPECT_EQ(audio().getCurrentMusic(), "sound/music-background.mp3");
    EXPECT_TRUE(engine::AudioEngine::getInstance().isBackgroundMusicPlaying());
}

TEST_F(PlayStartTest, APopupOpenedDuringTheStartKeepsTheSceneWaiting) {
    for (const char* button : {"pause", "help"}) {
        SCOPED_TRACE(button);
        PlayNormal* scene = startLevel(0, 1);
        advance(1.0);
        tapAndStep(find(scene, button));
        ASSERT_NE(scene->getCurrentPopup(), nullptr);
        // With the second before the tap this passes the 4 s mark where the clock would have
        // started, so an untouched 75 s shows that the popup held the start back.
        advance(5.0);
        EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
        EXPECT_FLOAT_EQ(scene->getTimeLeft(), 75.0f);
        advance(1.0);  // the popup's picture has popped in
        // The two popups close by different buttons. Closing does not replay the start sequence:
        // the scene goes straight to playing.
        tapNamed(scene->getCurrentPopup(), std::string(button) == "pause" ? "continue" : "close");
        EXPECT_EQ(scene->getCurrentPopup(), nullptr);
        EXPECT_EQ(scene->getStatusPlay(), nubo::kPlaying);
        step();
        EXPECT_LT(scene->getTimeLeft(), 75.0f);
    }
}

TEST_F(PlayStartTest, TheBackKeyPausesOnlyWhilePlayingWithoutAPopup) {
    PlayNormal* scene = startLevel(0, 1);
    pressBack();  // during "READY!": nothing
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    advance(4.0);
    ASSERT_EQ(scene->getStatusPlay(), nubo::kPlaying);
    // Sent while the clock runs and no popup is open, when the back key would pause, so only the
    // choice of key can keep the popup away.
    director.getEventDispatcher().keyReleased(engine::KeyCode::Enter);
    step();
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    pressBack();
    engine::Node* pause = scene->getCurrentPopup();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getName(), "pause-popup");
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    pressBack();  // a popup is open: no second one
    EXPECT_EQ(scene->getCurrentPopup(), pause);
    EXPECT_EQ(find(scene, "pause-popup"), pause);
    // find stops at the first match and would hide a duplicate, so the scene's children are
    // counted by name.
    size_t popups = 0;
    for (const auto& child : scene->getChildren()) popups += child->getName() == "pause-popup";
    EXPECT_EQ(popups, 1u);
}

TEST_F(PlayStartTest, ATouchOnThePopupsDimmedAreaReachesNothingBelow) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    pressBack();
    advance(1.0);
    int live = scene->getLive();
    // The tap lands on the button's own place on the screen. If the popup let it through, a used
    // boom or a changed live count would show it.
    tapAndStep(scene->getItemBar().boomButton());  // under the dimming layer
    EXPECT_EQ(scene->getLive(), live);
    EXPECT_EQ(scene->getBoomUses(), 0);
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "pause-popup");
}

TEST_F(PlayStartTest, TheDailyGiftIsAddedAtOnceAndSaved) {
    PlayNormal* scene = startLevel(0, 1);
    // No frame is stepped between the post and the checks: the scene handles the notification
    // inside the call, so 10 + 3 = 13 stands at once, on the label too.
    engine::NotificationCenter::getInstance().postNotification(PlayNormal::kDailyNotification, engine::Value(3));
    EXPECT_EQ(scene->getLive(), 13);
    EXPECT_EQ(scene->getHud().liveLabel()->getString(), "13");
    // After the restart the value has to come from the saved record, not from the scene's own
    // count.
    restartStore();
    EXPECT_EQ(UserData::getLive(), 13);
}

TEST_F(PlayStartTest, AWatchedVideoIsReadOnTheNextFrameAfterTheHostAddedTheGem) {
    PlayNormal* scene = startLevel(0, 1);
    // The host's reward callback posts first and then adds the gem to the record.
    nubo::VideoAds::system()->setRewardWallet(nullptr);
    engine::NotificationCenter::getInstance().postNotification(PlayNormal::kVideoNotification, engine::Value(true));
    // The record grows only after the notification went out, so a scene reading it inside the
    // callback would stay at 10. Waiting one frame lets it find 10 + 1 = 11.
    UserData::setLive(UserData::getLive() + 1);
    UserData::save();
    EXPECT_EQ(scene->getLive(), 10);
    step();
    EXPECT_EQ(scene->getLive(), 11);
    EXPECT_EQ(scene->getHud().liveLabel()->getString(), "11");
}

TEST_F(PlayStartTest, ClosingTheShopResumesOnTheNextFrame) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    tapAndStep(scene->getHud().shopButton());
    engine::Node* shop = scene->getCurrentPopup();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    advance(1.0);
    float clock = scene->getTimeLeft();
    engine::Node* close = find(shop, "close");
    // Sent without tapAndStep, whose extra frame would already resume the scene and hide the state
    // checked next. The point is the button's centre, converted from its own coordinates to the
    // world's.
    director.getEventDispatcher().tap(close->convertToWorldSpace(
        {close->getContentSize().width / 2, close->getContentSize().height / 2}));
    EXPECT_EQ(find(scene, "panel"), nullptr);  // the shop removed itself at once
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    EXPECT_FLOAT_EQ(scene->getTimeLeft(), clock);
    step();  // the next frame resumes before its clock step
    EXPECT_EQ(scene->getStatusPlay(), nubo::kPlaying);
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    EXPECT_LT(scene->getTimeLeft(), clock);
}

TEST_F(PlayStartTest, LateCallsAfterTheSceneLeftDoNothing) {
    // The test holds its own reference, so the late calls below reach a live object whatever the
    // director does with the scene it replaced.
    engine::RefPtr<PlayNormal> scene(startLevel(0, 1));
    advance(4.0);
    pressBack();
    director.replaceScene(engine::Scene::create());
    step();
    ASSERT_FALSE(scene->isRunning());
    // Nobody hears notifications any more; a late deferred call does nothing either.
    engine::NotificationCenter::getInstance().postNotification(PlayNormal::kDailyNotification, engine::Value(2));
    EXPECT_EQ(scene->getLive(), 10);
    scene->resumeAfterBuyInAPP(engine::Value(true));
    // 40 differs from the scene's 10, so a late read of the record would show in the check below.
    UserData::setLive(40);
    scene->watchVideoSuccess(engine::Value(true));
    step();
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    EXPECT_EQ(scene->getLive(), 10);
    // The popup went with the scene's tree only when the scene goes; its handle stays honest.
    scene->removeAllChildren();
    // Once the children are gone these accessors answer null. Code that can run this late has to
    // ask again and test the result, not keep an old pointer.
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    EXPECT_EQ(scene->getBoard(), nullptr);
    EXPECT_EQ(scene->getHud().timeBar(), nullptr);
}

TEST_F(PlayStartTest, AchievementsUnlockByScore) {
    PlayNormal* scene = startLevel(0, 1);
    scene->addScore(999);  // 9,990 points
    EXPECT_EQ(host->countOf("unlockAchiement"), 0u);
    scene->addScore(1);  // 10,000
    ASSERT_EQ(host->countOf("unlockAchiement"), 1u);
    EXPECT_EQ(host->callsTo("unlockAchiement")[0].args[0].asText(), nubo::GameSettings::ACHIEVEMENT_IDS[0]);
    // 999 + 1 + 4000 = 5,000 units at 10 points each make 50,000, which reaches two thresholds.
    // The scene reports the whole reached list again, so the count goes from 1 to 1 + 2 = 3 and
    // the host sees repeats.
    scene->addScore(4000);  // 50,000: both again
    EXPECT_EQ(host->countOf("unlockAchiement"), 3u);
    EXPECT_EQ(scene->getHud().scoreLabel()->getString(), "50000");
}

TEST_F(PlayStartTest, EndlessRunsGrowTheClockByTwoSecondsAPair) {
    PlayNormal* scene = startLevel(1, 1);
    EXPECT_EQ(scene->getColumns(), 13);
    EXPECT_EQ(scene->getRows(), 8);
    EXPECT_EQ(scene->getBoard()->getKindCount(), 20);
    // In an endless run the star marker does not exist at all, while the level plate exists but is
    // hidden, so only the marker needs a null test.
    EXPECT_EQ(scene->getHud().starMarkTwo(), nullptr);
    EXPECT_FALSE(scene->getHud().levelPlate()->isVisible());
    EXPECT_EQ(host->callsTo("trackScreenName").at(0).args[0].asText(), "PlayGame Screen Endless Android");
    // The 3 counts towards the score, 3 * 10 = 30, while the clock gains 2 s for the pair and
    // pulls the limit up with it to 52.
    scene->onKillNubo(3);
    EXPECT_FLOAT_EQ(scene->getTimeLeft(), 52.0f);
    EXPECT_EQ(scene->getTimeLimit(), 52);
    EXPECT_EQ(scene->getScore(), 30);
}

TEST_F(PlayStartTest, VietnamesePicturesFollowTheLanguageCode) {
    auto frame = [](const char* name) { return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name); };
    // Gives null for a node that is missing or is no such menu item, so an absent button cannot
    // match a loaded picture.
    auto shows = [](engine::Node* button) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(button);
        return item ? static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrame() : nullptr;
    };
    for (const char* code : {"vi", "en"}) {
        SCOPED_TRACE(code);
        bool vi = std::string(code) == "vi";
        // Comes before startLevel, so that the scene and its popups are built under this language.
        engine::Language::setOverride(code);
        PlayNormal* scene = startLevel(0, 1);
        EXPECT_EQ(scene->getLanguageCode(), code);
        advance(4.0);
        pressBack();
        engine::Node* popup = scene->getCurrentPopup();
        EXPECT_EQ(shows(find(popup, "continue")), frame(vi ? "continue_vi.png" : "continue.png"));
        EXPECT_EQ(shows(find(popup, "menu")), frame(vi ? "pop-pause-menu_vi.png" : "pop-pause-menu.png"));
    }
}

}  // namespace
