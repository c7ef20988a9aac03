// How a level ends: a scripted player wins level 1 (time bonus, stars, saved progress); the clock runs
// out with and without the clock item, with the buy-time offer and its shop path; an endless run ends.
#include <gtest/gtest.h>

#include "PlayTestEnv.h"
#include "board/MapNubo.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "host/GameSettings.h"
#include "host/HostCalls.h"
#include "board/Card.h"
#include "engine/Language.h"
#include "engine/MenuItemSprite.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "shell/ui/GlobalManager.h"
#include "online/ReplaySender.h"
#include "play/PlayNormal.h"
#include "play/PlayRules.h"
#include "store/DataManager.h"
#include "store/UserData.h"

namespace {

using nubo::PlayNormal;

// Each test starts a level, lets the 4 s start sequence pass so that the clock is counting, brings
// the level to its end and then tells the endings apart by the node name of the popup that opened.
class PlayEndTest : public playtest::PlayTestEnv {
protected:
    // Runs the clock down to the frame the offer or the end opens.
    void runOutOfTime(PlayNormal* scene) {
        // Any popup ends this wait, so a caller must have none open when it calls, or the clock
        // would not have to run out at all. The helper returns void because a failing ASSERT_TRUE
        // returns from the function it stands in.
        ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }));
    }
    size_t count(const std::string& name) const {
        // Looks at the scene's direct children only and adds each comparison as 0 or 1, so it also
        // finds a popup that lies under the current one.
        size_t n = 0;
        for (const auto& child : play()->getChildren()) n += child->getName() == name;
        return n;
    }
};

// Follows one win from the last pair to the saved record: the score of the pairs, the bonus for
// the remaining time, the win screen, the stored values, the submission and the delayed
// advertisement.
TEST_F(PlayEndTest, AScriptedPlayerClearsLevelOneAndWins) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kWon; }, 2));
    // Score and clock are read in the frame the win is noticed, before the bonus changes either of
    // them. The cast drops the fraction: 61.8 s left gives a bonus of 61, worth 610 points.
    int pairsScore = scene->getScore();
    float left = scene->getTimeLeft();
    int bonus = static_cast<int>(left);
    ASSERT_GT(bonus, 0);
    EXPECT_TRUE(scene->getBoard()->isEnded());

    // The labels fly one by one; the win screen waits for the last one. Each has faded nearly away by
    // the time it reaches the score, so none sits over the HUD's numbers.
    int framesToWin = static_cast<int>(nubo::PlayRules::winDelay(bonus) * 60.0f + 0.5f);
    engine::Node* firstLabel = find(scene, "bonus");
    ASSERT_NE(firstLabel, nullptr);
    // The scene drops the label when its flight is over, and the RefPtr keeps the node alive so
    // that its opacity and scale can still be read then.
    engine::RefPtr<engine::Node> kept(firstLabel);
    const int flightFrames = static_cast<int>(nubo::PlayRules::kBonusLabelFlight * 60.0f);
    step(flightFrames - 2);
    EXPECT_LT(kept->getOpacity(), 80) << "arriving at the score";
    EXPECT_LT(kept->getScale(), 0.6f);
    // Brings the total since the win to framesToWin - 2. With a delay of 120 frames and a flight
    // of 30, the steps are 28 and then 90, which makes 118 with no popup yet; the 3 that follow
    // end at 121 with the screen open.
    step(framesToWin - 2 - (flightFrames - 2));
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    step(3);
    engine::Node* screen = scene->getCurrentPopup();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getName(), "win-screen");
    // Each whole second left is worth 10 points, and by now the last label has paid in its share.
    EXPECT_EQ(scene->getScore(), pairsScore + 10 * bonus);
    EXPECT_EQ(find(scene, "bonus"), nullptr);
    EXPECT_FLOAT_EQ(scene->getHud().timeBar()->getPercentage(), 0.0f);
    EXPECT_EQ(static_cast<engine::Label*>(find(screen, "score"))->getString(), std::to_string(scene->getScore()));
    ASSERT_NE(find(screen, "stars"), nullptr);  // 3 stars: well over half of the clock was left
    // The scene already reports the level unlocked by the win, although the board just played was
    // level 1.
    EXPECT_EQ(scene->getLevel(), 2);

    // The values checked below have to come from what the win saved, not from what the scene left
    // in memory.
    restartStore();
    EXPECT_EQ(UserData::getLevel(0), 2);
    EXPECT_EQ(UserData::getScore(0), pairsScore + 10 * bonus);
    EXPECT_EQ(UserData::getLive(), 10);
    EXPECT_EQ(DataManager::getInstance().mapInfoList().at(0).asValueMap().at("Star").asInt(), 3);
    auto submitted = host->callsTo("submitScore");
    ASSERT_EQ(submitted.size(), 1u);
    // The one submission carries the total with the time bonus, so it must not go out before the
    // bonus is counted.
    EXPECT_EQ(submitted[0].args[0].asLong(), pairsScore + 10 * bonus);
    EXPECT_EQ(submitted[0].args[1].asText(), nubo::GameSettings::LEADERBOARD_NORMAL);
    // The first run of the record is its best: its replay waits to be checked for the normal list.
    EXPECT_EQ(nubo::ReplaySender::system()->waiting(),
              std::vector<std::string>{"NuboNewNormal.1." + std::to_string(scene->getScore()) + ".nrp"});
    EXPECT_EQ(host->countOf("hideAds"), 1u);
    EXPECT_EQ(host->countOf("showInterstitials"), 0u);
    // The interstitial follows the win screen with a delay: none is requested while the screen
    // opens, and exactly one has been 1.3 s later.
    advance(1.3);
    EXPECT_EQ(host->countOf("showInterstitials"), 1u);

    // Neither the pause button nor the back key reopens the level behind the win screen.
    pressBack();
    EXPECT_EQ(scene->getCurrentPopup(), screen);
    scene->actionGamePause(nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWon);
}

// Each case wins the same 75 s level at a chosen clock reading, just above or just below a marker.
// With 37 s left the share is about 49 %, which is under the 50 % marker and gives 2 stars.
TEST_F(PlayEndTest, StarsFollowTheShareOfTheClockLeftAtTheWin) {
    struct Case {
        float left;  // of 75 s
        int stars;
    };
    // Around the markers at 50 % (37.5 s) and 30 % (22.5 s).
    for (Case c : {Case{38.0f, 3}, Case{37.0f, 2}, Case{23.0f, 2}, Case{22.0f, 1}}) {
        SCOPED_TRACE(c.left);
        PlayNormal* scene = startLevel(0, 1);
        advance(4.0);
        // The second argument leaves two tiles on the board, so the test itself decides when the
        // winning pair goes.
        ASSERT_TRUE(clearBoard(60 * 30, 2));
        while (scene->getTimeLeft() > c.left) step();
        // The cases lie half a second from their markers, so the win has to follow this tap
        // quickly: at 23.0 s the clock may lose less than 0.5 s before the stars would drop from 2
        // to 1.
        ASSERT_TRUE(tapJoinablePair());
        // The bonus labels fly one after another, so the wait grows with the seconds left and
        // needs a far larger limit than the win itself.
        ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 40));
        EXPECT_NE(find(scene->getCurrentPopup(), "stars"), nullptr);
        DataManager::resetInstance();
        EXPECT_EQ(DataManager::getInstance().mapInfoList().at(0).asValueMap().at("Star").asInt(), c.stars);
        // A map keeps its best stars, so the 3 from the first case would hide the 2 of the next.
        // The stars are put below any earned count, the instance is dropped so that it does not
        // answer with old data, and the furthest level goes back to 1.
        DBManager::getInstance().executeUpdate("update MapInfo set Star=-1");
        DataManager::resetInstance();
        UserData::setLevel(1, 0);
    }
}

TEST_F(PlayEndTest, TheClockRunningOutOffersTimeOnceAndTheClockBuysThirtySeconds) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    runOutOfTime(scene);
    engine::Node* offer = scene->getCurrentPopup();
    EXPECT_EQ(offer->getName(), "buy-time-popup");
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
    // The last frame's step may carry the clock slightly below zero, so the check does not ask for
    // exactly 0.
    EXPECT_LE(scene->getTimeLeft(), 0.0f);
    advance(1.0);
    tapNamed(offer, "clock");
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kPlaying);
    EXPECT_EQ(scene->getClockUses(), 1);
    // The clock costs 5 of the 10 gems the level began with.
    EXPECT_EQ(scene->getLive(), 5);
    // The purchase brings the clock to 30 s however far below zero it had run, and the tenth of a
    // second of slack covers the frames stepped by the tap.
    EXPECT_GT(scene->getTimeLeft(), 29.9f);
    EXPECT_LE(scene->getTimeLeft(), 30.0f);
    EXPECT_TRUE(scene->getItemBar().clockButton()->isEnabled());  // the bar's own clock is another button

    // The second running-out loses at once.
    runOutOfTime(scene);
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "lose-screen");
    EXPECT_EQ(scene->getStatusPlay(), nubo::kFailed);
    restartStore();
    EXPECT_EQ(UserData::getLive(), 5);  // spent gems stay spent
}

// A clock used from the bar counts as the level's single clock use, so there is nothing left to
// offer when the time is gone.
TEST_F(PlayEndTest, AfterTheBarsClockTheClockRunningOutFailsAtOnce) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    tapAndStep(scene->getItemBar().clockButton());
    EXPECT_FLOAT_EQ(scene->getHud().timeBar()->getPercentage(), 100.0f);  // 105 s of 75
    runOutOfTime(scene);
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "lose-screen");
    EXPECT_EQ(count("buy-time-popup"), 0u);
    auto events = host->callsTo("sentEvent");
    // Using the clock also sends an event, so the failure is looked for at the end of the list.
    EXPECT_EQ(events.back().args[0].asText(), "fail level 1");
}

// Both ways of declining the offer lead to the same loss. The offer stays in the scene beneath the
// lose screen, hence a count of 1 while the current popup is another node.
TEST_F(PlayEndTest, GivingUpShowsTheLoseScreenAboveTheOffer) {
    for (const char* button : {"close", "menu"}) {
        SCOPED_TRACE(button);
        PlayNormal* scene = startLevel(0, 1);
        advance(4.0);
        runOutOfTime(scene);
        advance(1.0);
        tapNamed(scene->getCurrentPopup(), button);
        EXPECT_EQ(scene->getCurrentPopup()->getName(), "lose-screen");
        EXPECT_EQ(count("buy-time-popup"), 1u);
        EXPECT_EQ(scene->getStatusPlay(), nubo::kFailed);
        EXPECT_EQ(find(scene->getCurrentPopup(), "stars"), nullptr);
        EXPECT_NE(find(scene->getCurrentPopup(), "replay"), nullptr);
    }
}

// With 3 gems against a price of 5, the tap must spend nothing and must not count as a use,
// otherwise the offer could not come back after the shop closes.
TEST_F(PlayEndTest, WithTooFewGemsTheOffersClockOpensTheShopAndTheOfferComesBack) {
    UserData::setLive(3);
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    runOutOfTime(scene);
    advance(1.0);
    tapNamed(scene->getCurrentPopup(), "clock");
    engine::Node* shop = scene->getCurrentPopup();
    ASSERT_NE(shop, nullptr);
    EXPECT_NE(find(shop, "panel"), nullptr);
    EXPECT_EQ(scene->getClockUses(), 0);
    EXPECT_EQ(scene->getLive(), 3);
    advance(1.0);
    tapNamed(shop, "close");
    // The offer is looked for one frame after the shop's close button was tapped.
    step();
    ASSERT_NE(scene->getCurrentPopup(), nullptr);
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "buy-time-popup");
}

// The clock is used first, so the time running out goes straight to the lose screen with its
// replay button. The new scene takes over the 5 remaining gems, but its clock uses start at 0 and
// its time at 75 s instead of the extended 105 s.
TEST_F(PlayEndTest, ReplayBuildsAFreshSceneForTheSameLevel) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    tapAndStep(scene->getItemBar().clockButton());
    runOutOfTime(scene);
    advance(1.0);
    tapNamed(scene->getCurrentPopup(), "replay");
    step();
    auto* fresh = dynamic_cast<PlayNormal*>(director.getRunningScene());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, scene);
    EXPECT_EQ(fresh->getMapId(), 1);
    EXPECT_EQ(fresh->getClockUses(), 0);
    EXPECT_EQ(fresh->getLive(), 5);
    EXPECT_FLOAT_EQ(fresh->getTimeLeft(), 75.0f);
}

// The first run beats the stored best of 1,000 and the second stays below the new one. Here
// addScore(300) yields 3,000 points, and the 700 stored beforehand are not part of the result.
TEST_F(PlayEndTest, LosingAnEndlessRunResetsItAndSubmitsItsScore) {
    UserData::setHighScore(1000, 1);
    UserData::setScore(700, 1);
    PlayNormal* scene = startLevel(1, 1);
    advance(4.0);
    scene->addScore(300);  // 3,000 points
    // Using up the clock beforehand keeps the buy-time offer away, so running out of time ends the
    // run directly.
    scene->actionGameClock(scene->getItemBar().clockButton());
    runOutOfTime(scene);
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "lose-screen");
    restartStore();
    EXPECT_EQ(UserData::getHighScore(1), 3000);
    EXPECT_EQ(UserData::getScore(1), 0);
    EXPECT_EQ(UserData::getLevel(1), 1);
    auto submitted = host->callsTo("submitScore");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].args[0].asLong(), 3000);
    EXPECT_EQ(submitted[0].args[1].asText(), nubo::GameSettings::LEADERBOARD_ENDLESS);
    // A new endless best: its replay waits to be checked; a run below the best is not sent.
    const std::vector<std::string> waiting{"NuboNewEndless.1.3000.nrp"};
    EXPECT_EQ(nubo::ReplaySender::system()->waiting(), waiting);
    PlayNormal* second = startLevel(1, 1);
    advance(4.0);
    second->addScore(100);
    second->actionGameClock(second->getItemBar().clockButton());
    runOutOfTime(second);
    // The second run did record a replay, so the unchanged waiting list comes from its 1,000
    // points being under the best of 3,000 and not from a lack of anything to send.
    ASSERT_TRUE(second->getRecordedReplay().has_value());
    EXPECT_EQ(nubo::ReplaySender::system()->waiting(), waiting);
}

// Emptying the board takes precedence over the clock when both happen in the same frame.
TEST_F(PlayEndTest, ABoardEmptiedInTheFrameTheClockRunsOutWins) {
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard(60 * 30, 2));
    // The loop stops with at most two frames of time left. The first tap uses one of them and
    // leaves more than 0 but no more than dt, so the frame of the second tap takes the clock to 0
    // or below.
    const float dt = runner.getDt();
    while (scene->getTimeLeft() > 2 * dt) step();
    std::vector<engine::RefPtr<nubo::Card>> last = scene->getBoard()->getTiles();
    ASSERT_EQ(last.size(), 2u);
    tapAndStep(last[0].get());
    ASSERT_GT(scene->getTimeLeft(), 0.0f);
    ASSERT_LE(scene->getTimeLeft(), dt);
    tapAndStep(last[1].get());  // this frame's clock step reaches 0 with the board empty
    EXPECT_LE(scene->getTimeLeft(), 0.0f);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWon);
    // No whole second is left to pay out, so the win screen needs only a short wait.
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 120));
    EXPECT_EQ(scene->getCurrentPopup()->getName(), "win-screen");
    EXPECT_NE(find(scene->getCurrentPopup(), "stars"), nullptr);  // with no time left: one star
}

// Between the win and its screen the scene has no popup, so the item buttons, pause, the back key
// and late resume calls could each reach the level. All of them must leave the status at kWon.
TEST_F(PlayEndTest, NothingDuringTheTimeBonusCanRestartTheLevel) {
    UserData::setLive(0);
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard());
    step();
    ASSERT_EQ(scene->getStatusPlay(), nubo::kWon);
    // The bonus labels are flying and no end screen is up yet: the bar's buttons are still there.
    tapAndStep(scene->getItemBar().clockButton());  // too few gems, but the level is over: no shop
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    tapAndStep(scene->getItemBar().pauseButton());
    pressBack();
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
    // Late resumes do not bring the clock back either.
    engine::NotificationCenter::getInstance().postNotification(PlayNormal::kShopClosedNotification, engine::Value(true));
    step();
    scene->resumeButtonHandler(nullptr);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWon);
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 10));
    // Time enough for a second win screen to show up if one of the calls above had set the ending
    // going again.
    advance(3.0);
    EXPECT_EQ(count("win-screen"), 1u);
    restartStore();
    EXPECT_EQ(UserData::getLevel(0), 2);  // won once, not twice
}

TEST_F(PlayEndTest, EndScreensOfferAReadyVideoInThePlayersLanguage) {
    host->setIntAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "getVideoCampainOrvel", 1);
    host->setBoolAnswer(nubo::HostCalls::VIDEO_ADS_MANAGER, "isVideoExist", true);
    auto frame = [](const char* name) { return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name); };
    // Buttons keep their picture in the menu item's normal image, while the title is a plain
    // sprite. A missing node gives nullptr, so the comparison fails without a crash.
    auto shows = [](engine::Node* node) {
        if (auto* item = dynamic_cast<engine::MenuItemSprite*>(node)) {
            return static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrame();
        }
        return node ? static_cast<engine::Sprite*>(node)->getSpriteFrame() : nullptr;
    };
    engine::Language::setOverride("vi");
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 10));
    engine::Node* win = scene->getCurrentPopup();
    engine::Node* video = find(win, "video");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(shows(video), frame("video_icon_vi.png"));
    EXPECT_EQ(shows(find(win, "next")), frame("next_vi.png"));
    EXPECT_EQ(shows(find(win, "title")), frame("win_text_vi.png"));
    advance(0.25);
    // A quarter of a second into the pulse the button is above its normal size.
    EXPECT_GT(video->getScale(), 1.0f);  // it pulses
    advance(1.0);
    // Empties the list of recorded host calls, so the counts below belong to the two taps alone.
    host->clear();
    tapAndStep(video);
    EXPECT_EQ(host->countOf("showVideoAds"), 1u);
    EXPECT_EQ(scene->getCurrentPopup(), win);  // the video leaves the end screen open
    tapAndStep(find(win, "share"));
    ASSERT_EQ(host->countOf("jniShare"), 1u);
    EXPECT_EQ(host->callsTo("jniShare")[0].args[0].asText(), "I got " + std::to_string(scene->getScore()) + " scores");
}

TEST_F(PlayEndTest, NextAndMenuLeadToTheWorldMap) {
    int worldMaps = 0;
    nubo::GlobalManager::getInstance()->registerScene(nubo::GlobalManager::SceneKind::WorldMap, [&](int) {
        ++worldMaps;
        return engine::Scene::create();
    });
    PlayNormal* scene = startLevel(0, 1);
    advance(4.0);
    ASSERT_TRUE(clearBoard());
    ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 10));
    advance(1.0);
    tapNamed(scene->getCurrentPopup(), "next");
    EXPECT_EQ(worldMaps, 1);

    PlayNormal* again = startLevel(0, 2);
    advance(4.0);
    // The back key during play opens the pause popup, whose menu button is the second way to the
    // map.
    pressBack();
    advance(1.0);
    tapNamed(again->getCurrentPopup(), "menu");
    EXPECT_EQ(worldMaps, 2);
    advance(0.5);
    EXPECT_NE(director.getRunningScene(), again);
}

}  // namespace
