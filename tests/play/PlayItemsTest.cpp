// The paid items: what each costs, how often it works in a level, the shop when gems run short, and
// nothing at all while the board has them switched off.
#include <gtest/gtest.h>

#include "PlayTestEnv.h"
#include "board/MapNubo.h"
#include "engine/AudioEngine.h"
#include "engine/MenuItem.h"
#include "engine/RecordingAudioBackend.h"
#include "play/PlayNormal.h"
#include "store/UserData.h"

namespace {

using nubo::PlayNormal;

// The helpers press item buttons and count the events and sounds each use leaves behind, so a test
// can tell a use that worked from a press that was ignored.
class PlayItemsTest : public playtest::PlayTestEnv {
protected:
    // The gems are stored before the level starts because the scene takes its count from the
    // player record.
    PlayNormal* startWithGems(int gems) {
        UserData::setLive(gems);
        UserData::save();
        PlayNormal* scene = startLevel(0, 1);
        advance(4.0);
        return scene;
    }
    // Presses a button once the board lets items work again.
    void press(engine::MenuItem* button) {
        // Items are switched off at times while the board is busy, and a press would then be lost.
        // Waiting here lets the loops press again and again without timing each use.
        ASSERT_TRUE(stepUntil([&] { return play()->isEnableUseItem(); }, 600));
        tapAndStep(button);
    }
    // Counts by the first argument alone, which holds the event's name.
    size_t events(const std::string& name) const {
        size_t n = 0;
        for (const auto& call : host->callsTo("sentEvent")) n += call.args[0].asText() == name;
        return n;
    }
    size_t sounds(const std::string& file) const {
        auto* recording = engine::AudioEngine::getInstance().getRecording();
        return recording->requestsOf(engine::AudioRequest::Kind::PlayEffect, file).size();
    }
    // The shop is recognised by its "panel" child. The popup is tested first, so that find is not
    // called when none is open.
    bool shopIsOpen() const { return play()->getCurrentPopup() && find(play()->getCurrentPopup(), "panel"); }
};

// Each bomb costs one gem and takes one pair, so five uses turn 10 gems into 5 and remove 10
// tiles. The sixth press must change no gems, events or sounds.
TEST_F(PlayItemsTest, TheFifthBombIsTheLast) {
    PlayNormal* scene = startWithGems(10);
    engine::MenuItem* bomb = scene->getItemBar().boomButton();
    for (int use = 1; use <= 5; ++use) {
        int tiles = scene->getBoard()->countCardOnMap();
        press(bomb);
        EXPECT_EQ(scene->getBoomUses(), use);
        EXPECT_EQ(scene->getBoard()->countCardOnMap(), tiles - 2) << use;
        EXPECT_EQ(bomb->isEnabled(), use < 5);
    }
    EXPECT_EQ(scene->getLive(), 5);
    EXPECT_EQ(scene->getHud().liveLabel()->getString(), "5");
    press(bomb);  // a disabled button takes no touch
    EXPECT_EQ(scene->getBoomUses(), 5);
    EXPECT_EQ(scene->getLive(), 5);
    EXPECT_EQ(events("total boom use Android"), 5u);
    EXPECT_EQ(sounds("sound/sound-bomb.mp3"), 5u);
    restartStore();
    EXPECT_EQ(UserData::getLive(), 5);  // every use is saved at once
}

TEST_F(PlayItemsTest, TheThirdRefreshIsTheLast) {
    PlayNormal* scene = startWithGems(10);
    const int dealt = scene->getBoard()->countCardOnMap();
    engine::MenuItem* refresh = scene->getItemBar().refreshButton();
    for (int use = 1; use <= 3; ++use) {
        press(refresh);
        EXPECT_EQ(refresh->isEnabled(), use < 3);
    }
    press(refresh);
    EXPECT_EQ(scene->getRefreshUses(), 3);
    EXPECT_EQ(scene->getLive(), 7);
    // A refresh only rearranges: after three of them the board still holds as many tiles as were
    // dealt.
    EXPECT_EQ(scene->getBoard()->countCardOnMap(), dealt);
    EXPECT_EQ(events("total refresh use Android"), 3u);
    EXPECT_EQ(sounds("sound/sound-reload.mp3"), 3u);
}

// Exactly 5 gems are enough, which fixes the lower bound of the price; the shop test covers 4.
TEST_F(PlayItemsTest, TheClockCostsFiveGemsAndWorksOnce) {
    PlayNormal* scene = startWithGems(5);
    engine::MenuItem* clock = scene->getItemBar().clockButton();
    float before = scene->getTimeLeft();
    press(clock);
    // The step after the tap already takes one frame off the longer clock: from 70 s it reads 100
    // s less 1/60 s.
    EXPECT_NEAR(scene->getTimeLeft(), before + 30.0f - 1.0f / 60, 1e-3f);
    EXPECT_EQ(scene->getLive(), 0);
    EXPECT_EQ(scene->getClockUses(), 1);
    EXPECT_FALSE(clock->isEnabled());
    EXPECT_EQ(events("total clock use Android"), 1u);
    EXPECT_EQ(sounds("sound/sound-time.mp3"), 1u);
}

TEST_F(PlayItemsTest, TooFewGemsOpenTheShopAndSpendNothing) {
    struct Case {
        int gems;
        const char* button;
    };
    // Each case is one gem short: 4 for the clock at 5, and 0 for the bomb and the refresh at 1.
    for (Case c : {Case{4, "clock"}, Case{0, "boom"}, Case{0, "refresh"}}) {
        SCOPED_TRACE(c.button);
        PlayNormal* scene = startWithGems(c.gems);
        int tiles = scene->getBoard()->countCardOnMap();
        // Clears what starting the level recorded, so that any event counted below would come from
        // the refused item.
        host->clear();
        press(static_cast<engine::MenuItem*>(find(scene, c.button)));
        EXPECT_TRUE(shopIsOpen());
        EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
        EXPECT_EQ(scene->getLive(), c.gems);
        EXPECT_EQ(scene->getBoomUses() + scene->getRefreshUses() + scene->getClockUses(), 0);
        EXPECT_EQ(scene->getBoard()->countCardOnMap(), tiles);
        EXPECT_EQ(host->countOf("sentEvent"), 0u);
    }
}

// With no gems a working button would open the shop, so a closed shop proves that the press was
// ignored altogether.
TEST_F(PlayItemsTest, ItemsSwitchedOffByTheBoardDoNothing) {
    PlayNormal* scene = startWithGems(0);
    scene->enableUseItemInGame(false);
    for (const char* button : {"boom", "clock", "refresh"}) {
        // Taps directly, because the press helper would wait for the items to be switched on again
        // and fail.
        tapAndStep(find(scene, button));
        EXPECT_FALSE(shopIsOpen()) << button;
    }
    scene->enableUseItemInGame(true);
    // Switching the items back on must not carry out the presses made in the meantime.
    EXPECT_EQ(scene->getLive(), 0);
    EXPECT_EQ(scene->getCurrentPopup(), nullptr);
}

TEST_F(PlayItemsTest, ItemsWorkDuringTheStartSequence) {
    UserData::setLive(10);
    PlayNormal* scene = startLevel(0, 1);
    advance(1.0);
    tapAndStep(scene->getItemBar().clockButton());
    EXPECT_EQ(scene->getClockUses(), 1);
    // The clock does not run yet during the start sequence, so the sum is exact: 75 + 30 = 105,
    // with no frame taken off.
    EXPECT_FLOAT_EQ(scene->getTimeLeft(), 105.0f);
    EXPECT_EQ(scene->getStatusPlay(), nubo::kWaiting);
}

}  // namespace
