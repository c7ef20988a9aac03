// The game played from launch with scripted keys alone ("FRAME key NAME" lines, no taps): the focus
// reaches every screen's main button, the level bubbles of the world map, the board's cursor, and the
// popups' ways out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/GameApp.h"
#include "app/ScriptPlayer.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/RecordingAudioBackend.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "engine/Gamepads.h"
#include "engine/KeyboardFocus.h"
#include "engine/MainThreadQueue.h"
#include "engine/TextureCache.h"
#include "engine/UIFocusFrame.h"
#include "engine/VirtualGamepad.h"
#include "play/PlayNormal.h"
#include "play/WordMapScene.h"
#include "shell/HomeScene.h"
#include "shell/ui/KeyboardNavigator.h"
#include "shell/ui/OptionsPopup.h"
#include "shell/ui/ShopScene.h"
#include "store/PlayerOptions.h"
#include "store/UserData.h"
#include "support/ShellFixture.h"

namespace {

using nubo::PlayNormal;
using nubo::WordMapScene;

// Plays the whole app frame by frame. keys() and buttons() go through play(), which turns names
// into a timed script; the after-frame hook feeds that script to the game, and the tests then read
// the running scene, its popups and the focus frame.
class KeyScriptTest : public testsupport::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The pad is polled before the script acts, so a button the script presses in this frame
        // is first seen by the next frame's poll. Without a call to play() there is no script, and
        // without pads.open() there is no polling.
        runner.setAfterFrame([this](uint64_t f) {
            if (pads.isOpen()) pads.poll();  // as the backends do at the start of each frame
            if (current) current->onFrame(f);
        });
    }
    void TearDown() override {
        // The hook uses pads and current, so it is taken off before the pad is detached and the
        // fixture is torn down.
        runner.setAfterFrame(nullptr);
        pad->detach();
        pads.close();
        ShellFixture::TearDown();
    }

    template <class T>
    T* running() {
        // Gives nullptr both for a scene of another type and for no scene at all, which lets
        // waitFor() use it as its condition.
        return dynamic_cast<T*>(director.getRunningScene());
    }
    template <class T>
    T* waitFor(int maxFrames = 600) {
        // The result of the wait is not looked at: on a timeout the cast at the end gives nullptr,
        // and the callers check for that. The scene is asked for again after the two extra frames
        // rather than kept from before them.
        runner.stepUntil([this] { return running<T>() != nullptr; }, maxFrames);
        step(2);  // settled: the fade is over and the scene is on stage
        return running<T>();
    }

    // From the splash to the home scene, as the game starts.
    nubo::HomeScene* launch() {
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        step();
        // The condition is used for its side effect. It finishes the pending texture decodes and
        // returns false, so the limit of 1 is what ends the wait.
        runner.stepUntil([] {
            engine::TextureCache::getInstance().finishDecodes();
            return false;
        }, 1);
        return waitFor<nubo::HomeScene>(600);
    }

    // Plays script lines ("key enter", ...) one every other frame from the next frame on, through the
    // script player as --script would, and steps until the last has been played.
    void play(const std::vector<std::string>& lines) {
        std::string text;
        // Frames are absolute. At frame 100, two lines are set for 101 and 103; the free frame
        // between them keeps one press apart from the next.
        uint64_t frame = runner.getFrame() + 1;
        for (const std::string& line : lines) {
            text += std::to_string(frame) + " " + line + "\n";
            frame += 2;
        }
        // Collected over all calls, while the player below holds only the lines of this one.
        script += text;
        std::string error;
        auto player = nubo::ScriptPlayer::parse(text, error);
        // Leaves only play() on a bad line; the test that called it runs on with the failure
        // recorded.
        ASSERT_TRUE(player) << error;
        current = std::move(*player);
        // Each call makes a new player, so the pad has to be handed over each time.
        current->setGamepad(pad);
        // The last of n lines is due 2n-1 frames from now, so a limit of 2n+2 leaves three to
        // spare. For two lines that is frame 3 of at most 6.
        runner.stepUntil([this] { return current->finished(); }, static_cast<int>(lines.size()) * 2 + 2);
        step(3);  // a pad's button is seen held a frame later and let go the frame after
    }
    // Needs pads to be open and pad to be attached beforehand, since the hook polls nothing else.
    void buttons(std::initializer_list<const char*> names) {
        std::vector<std::string> lines;
        for (const char* name : names) lines.push_back(std::string("pad ") + name);
        play(lines);
    }
    void keys(std::initializer_list<const char*> names) {
        std::vector<std::string> lines;
        for (const char* name : names) lines.push_back(std::string("key ") + name);
        play(lines);
    }

    // The button the keys have focused now (the one carrying the frame), nullptr if none.
    engine::Node* framed() {
        // Looks only inside the scope that has the keys, which is the popup when the options are
        // open. The frame is a child of the button it surrounds, so the button is found through
        // its children.
        engine::Scene* scene = director.getRunningScene();
        engine::Node* scope = nubo::KeyboardNavigator::scopeOf(scene);
        for (engine::Node* item : engine::KeyboardFocus::pressableItems(scope)) {
            for (const auto& child : item->getChildren())
                if (dynamic_cast<engine::ui::FocusFrame*>(child.get())) return item;
        }
        return nullptr;
    }

    // Arrow keys that take the board's cursor onto the cell: rows first, then along the row.
    std::vector<std::string> steer(nubo::MapNubo* board, MapPosition to) {
        std::vector<std::string> lines;
        MapPosition at = board->getCursor();
        // The first arrow only brings the cursor up, so one press is spent on that and the
        // position is read again before the way is worked out.
        if (!board->hasCursor()) {
            keys({"right"});  // shows the cursor where it starts
            at = board->getCursor();
        }
        // One key per round, with the cursor read again after each, so the way corrects itself if
        // a press moves it differently. From x 2, y 1 to x 4, y 3 the keys are down, down, right,
        // right. The guard ends the loop after 60 presses if the cell is never reached.
        for (int guard = 0; guard < 60 && !(at == to); ++guard) {
            keys({at.y != to.y ? (to.y > at.y ? "down" : "up") : (to.x > at.x ? "right" : "left")});
            at = board->getCursor();
        }
        return lines;
    }

    // Wins the level with the board's cursor: arrows onto each tile of a joinable pair, Enter on each.
    void winWithTheCursor(PlayNormal* level) {
        // A failed ASSERT returns from this helper only, which is why the caller checks the
        // level's status itself afterwards.
        ASSERT_TRUE(runner.stepUntil([&] { return level->getStatusPlay() == nubo::kPlaying; }, 600));
        for (int pairs = 0; pairs < 200 && level->getStatusPlay() == nubo::kPlaying; ++pairs) {
            nubo::MapNubo* board = level->getBoard();
            // The board must take input and hold a joinable pair before keys are sent, or the
            // picks would be lost. The wait may run out, so the pair is looked up once more and a
            // missing one ends the loop.
            runner.stepUntil([&] { return board->isTouchEnabled() && nubo::AutoPlayer::findPair(*board).has_value(); }, 120);
            auto pair = nubo::AutoPlayer::findPair(*board);
            if (!pair) break;
            // Both cells are copied before any key is played, because the second pick may take the
            // tiles off the board.
            const MapPosition first = pair->first->getCell(), second = pair->second->getCell();
            steer(board, first);
            keys({"enter"});
            steer(board, second);
            keys({"enter"});
        }
        // The loop can end on a win, a loss or a board without a pair; in each case the wait is
        // for the popup that follows.
        ASSERT_TRUE(runner.stepUntil([&] { return level->getCurrentPopup() != nullptr; }, 60 * 30));
    }

    nubo::GameApp app;
    engine::Gamepads pads;  // opened by the tests that play with a pad
    // Shared with the script players, which press its buttons, while the tests plug it in and out.
    std::shared_ptr<engine::VirtualGamepad> pad = std::make_shared<engine::VirtualGamepad>();
    std::optional<nubo::ScriptPlayer> current;
    std::string script;  // every line played so far, for a failure's message
};

}  // namespace

TEST_F(KeyScriptTest, FromLaunchToLevelTwoWithTheKeysAlone) {
    nubo::HomeScene* home = launch();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(framed(), nullptr) << "no focus drawn before a key";
    // With no focus shown, a key only shows it and presses nothing. That is why going through a
    // fresh screen takes two presses here and in the other tests.
    keys({"enter"});
    EXPECT_EQ(framed(), home->getPlayButton()) << "the first key shows the focus on PLAY";
    keys({"enter"});

    WordMapScene* map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr) << script;
    keys({"tab"});
    // Bubbles are counted from 0 and levels from 1, so bubble 0 opens the level whose map id is 1.
    EXPECT_EQ(framed(), map->getMapButton(0)) << "the map starts on the level to play";
    keys({"enter"});
    PlayNormal* level = waitFor<PlayNormal>();
    ASSERT_NE(level, nullptr) << script;
    EXPECT_EQ(level->getMapId(), 1);

    // This helper only plays; whether the level was won is asserted on the next line.
    winWithTheCursor(level);
    ASSERT_EQ(level->getStatusPlay(), nubo::kWon) << script;
    engine::Node* screen = level->getCurrentPopup();
    ASSERT_EQ(screen->getName(), "win-screen");
    advance(1.0);  // the screen has popped in
    keys({"down"});
    ASSERT_NE(framed(), nullptr);
    EXPECT_EQ(framed()->getName(), "next") << "the win screen starts on NEXT";
    keys({"enter"});

    // NEXT leads back to the map and not straight into the level, so level 2 is entered through
    // its bubble.
    map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr) << script;
    keys({"enter", "enter"});  // show the focus on level 2, press it
    level = waitFor<PlayNormal>();
    ASSERT_NE(level, nullptr) << script;
    EXPECT_EQ(level->getMapId(), 2);
}

TEST_F(KeyScriptTest, TheMapsTabRingHoldsOnlyWhatIsShownAndEveryBubbleOfThePage) {
    // Set before the launch, so that the map already opens with this progress. Level 12 is record
    // 11, and with eight bubbles to a page the second page holds records 8 to 15.
    UserData::setLevel(12, 0);  // the second page, with level 12 open
    UserData::save();
    ASSERT_NE(launch(), nullptr);
    keys({"enter", "enter"});
    WordMapScene* map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr);
    keys({"tab"});
    EXPECT_EQ(framed(), map->getMapButton(11)) << "level 12 is the one to play";

    std::vector<engine::Node*> ring;
    // Walks the ring once. Coming back to bubble 11 ends the walk before it is stored, so the ring
    // leaves out its starting point; 40 presses are the limit if the focus never comes back.
    for (int i = 0; i < 40; ++i) {
        keys({"tab"});
        engine::Node* at = framed();
        ASSERT_NE(at, nullptr) << "every stop of the ring shows its frame (stop " << i << ")";
        if (at == map->getMapButton(11)) break;
        ring.push_back(at);
    }
    std::set<engine::Node*> bubbles;
    for (int record = 8; record < 16; ++record) bubbles.insert(map->getMapButton(record));
    int bubblesInRing = 0;
    for (engine::Node* stop : ring) bubblesInRing += bubbles.count(stop) ? 1 : 0;
    EXPECT_EQ(bubblesInRing, 7) << "the page's other seven bubbles";
    // The first and last records of the pages on either side: 0 and 7 before, 16 and 23 after.
    for (int record : {0, 7, 16, 23}) {
        engine::Node* offPage = map->getMapButton(record);
        for (engine::Node* stop : ring) EXPECT_NE(stop, offPage) << "a bubble of another page, record " << record;
    }
    // Seven bubbles and five buttons make 12 stops. The exact size also catches a hidden button
    // that would still take the focus.
    EXPECT_EQ(ring.size(), 7u + 5u) << "and the page's home and share, previous, mode select and next";
}

namespace {

// Adds the way into level 1 and a reader for the popup's name to the key helpers.
class KeyScriptLevelTest : public KeyScriptTest {
protected:
    // Home, PLAY, the map's level 1: the level's start sequence has just begun.
    PlayNormal* enterLevelOne() {
        // Each stage that is not reached gives nullptr, so a test needs only one check. On success
        // the level is still in its start sequence, and a test that needs play to be running has
        // to wait for it.
        if (!launch()) return nullptr;
        keys({"enter", "enter"});
        if (!waitFor<WordMapScene>()) return nullptr;
        keys({"enter", "enter"});
        return waitFor<PlayNormal>();
    }
    static std::string popupName(PlayNormal* level) {
        engine::Node* popup = level->getCurrentPopup();
        // No popup reads as an empty name, so one string comparison can check both which popup is
        // open and that none is.
        return popup ? popup->getName() : "";
    }
};

}  // namespace

TEST_F(KeyScriptLevelTest, TheStartSequenceTakesNoPickAndPDuringItPausesWhenItEnds) {
    PlayNormal* level = enterLevelOne();
    ASSERT_NE(level, nullptr) << script;
    nubo::MapNubo* board = level->getBoard();
    // Sent without waiting for play, so both keys arrive during the start sequence: the arrow
    // counts, the pick does not.
    keys({"right", "enter"});
    EXPECT_TRUE(board->hasCursor()) << "the cursor may move";
    EXPECT_EQ(board->getSelectedTile(), nullptr) << "no tile is picked while the faces are hidden";
    // Taps a tile directly, to show that the block holds for touches as well as for keys.
    tapNode(board->getTiles().front().get());
    EXPECT_EQ(board->getSelectedTile(), nullptr) << "nor tapped";

    keys({"p"});
    EXPECT_EQ(popupName(level), "") << "not while the tiles turn";
    // No further key is sent: the P pressed earlier is kept and opens the pause once the sequence
    // is over.
    ASSERT_TRUE(runner.stepUntil([&] { return level->getCurrentPopup() != nullptr; }, 60 * 5));
    EXPECT_EQ(popupName(level), "pause-popup") << "the pause, the moment play would have begun";
    EXPECT_EQ(level->getStatusPlay(), nubo::kWaiting);
    // Read with the pause open and compared after two more seconds, so a clock that still ran
    // would show.
    const float clock = level->getTimeLeft();
    advance(2.0);
    EXPECT_FLOAT_EQ(level->getTimeLeft(), clock) << "the clock waits";

    keys({"p"});
    EXPECT_EQ(popupName(level), "") << "P again resumes";
    EXPECT_EQ(level->getStatusPlay(), nubo::kPlaying);
    // The cursor is still where the arrow put it during the start sequence, so no new move is
    // needed.
    keys({"enter"});
    EXPECT_NE(board->getSelectedTile(), nullptr) << "now Enter picks the tile under the cursor";
}

TEST_F(KeyScriptLevelTest, EscapeResumesFromPauseAndClosesTheHelp) {
    PlayNormal* level = enterLevelOne();
    ASSERT_NE(level, nullptr) << script;
    ASSERT_TRUE(runner.stepUntil([&] { return level->getStatusPlay() == nubo::kPlaying; }, 60 * 5));
    // With no popup open, the back key pauses the level; the same key on the pause resumes it.
    keys({"back"});
    EXPECT_EQ(popupName(level), "pause-popup");
    advance(1.0);
    keys({"tab"});
    ASSERT_NE(framed(), nullptr);
    EXPECT_EQ(framed()->getName(), "continue") << "the pause starts on RESUME";
    keys({"back"});
    EXPECT_EQ(popupName(level), "");
    EXPECT_EQ(level->getStatusPlay(), nubo::kPlaying);

    // Opened by calling the action directly, as only the way out of the help is tested here.
    level->actionGameHelp(nullptr);
    EXPECT_EQ(popupName(level), "help-popup");
    advance(1.0);
    keys({"back"});
    EXPECT_EQ(popupName(level), "") << "Escape closes the help";
    EXPECT_EQ(level->getStatusPlay(), nubo::kPlaying);
    // The press before closed the help and did no more; this one finds the level bare and pauses
    // it.
    keys({"back"});
    EXPECT_EQ(popupName(level), "pause-popup") << "one key, one step: closed, then paused";
}

TEST_F(KeyScriptTest, EscapeClosesTheHomePopupsWithACloseButton) {
    nubo::HomeScene* home = launch();
    ASSERT_NE(home, nullptr);
    // On the bare home screen the back key asks whether to quit. The second press must close that
    // question and not answer it.
    keys({"back"});
    ASSERT_NE(home->getOpenPopup(), nullptr) << "the quit popup";
    advance(1.0);
    keys({"back"});
    EXPECT_EQ(home->getOpenPopup(), nullptr);
    EXPECT_NE(running<nubo::HomeScene>(), nullptr) << "closing it did not leave the game";
}

TEST_F(KeyScriptTest, AGamepadPlaysAsTheKeysDoAndMayBePluggedInAndOutAtAnyTime) {
    ASSERT_TRUE(pads.open());
    nubo::HomeScene* home = launch();
    ASSERT_NE(home, nullptr);
    // Two frames after plugging in give the hook time to poll, so that the count below includes
    // the pad.
    ASSERT_TRUE(pad->attach());
    step(2);
    EXPECT_EQ(pads.connectedCount(), 1);

    // The shop is a child of the home scene and not a scene of its own, so running() would not
    // find it.
    auto shopOpen = [&] {
        for (const auto& child : home->getChildren())
            if (dynamic_cast<nubo::ShopScene*>(child.get())) return true;
        return false;
    };
    buttons({"y"});
    ASSERT_TRUE(shopOpen()) << "Y opens the shop on the home screen";
    advance(1.0);
    buttons({"b"});
    step();
    EXPECT_FALSE(shopOpen()) << "B is the back key: the shop closes";

    buttons({"down"});
    EXPECT_EQ(framed(), home->getPlayButton()) << "the d-pad shows the focus where the keys would";
    // Unplugged and plugged in again: the next press still counts.
    pad->detach();
    // The focus stays on PLAY while the pad is away, so a single A after plugging it in again is
    // enough to open the map.
    step(2);
    EXPECT_EQ(pads.connectedCount(), 0);
    ASSERT_TRUE(pad->attach());
    step(2);
    EXPECT_EQ(pads.connectedCount(), 1);
    buttons({"a"});
    WordMapScene* map = waitFor<WordMapScene>();
    ASSERT_NE(map, nullptr) << script;
    buttons({"right"});
    EXPECT_EQ(framed(), map->getMapButton(0));
    buttons({"a"});
    PlayNormal* level = waitFor<PlayNormal>();
    ASSERT_NE(level, nullptr) << script;
    ASSERT_TRUE(runner.stepUntil([&] { return level->getStatusPlay() == nubo::kPlaying; }, 60 * 5));

    buttons({"start"});
    ASSERT_NE(level->getCurrentPopup(), nullptr);
    EXPECT_EQ(level->getCurrentPopup()->getName(), "pause-popup") << "Start pauses";
    buttons({"start"});
    EXPECT_EQ(level->getCurrentPopup(), nullptr) << "and resumes";

    // The left stick steers the board's cursor as the arrows do.
    nubo::MapNubo* board = level->getBoard();
    // The first push only brings the cursor up, like the first arrow key. The stick is then let
    // go, so that the next push counts as a new one.
    pad->setLeftStick(30000, 0);
    step(2);
    pad->setLeftStick(0, 0);
    step(2);
    ASSERT_TRUE(board->hasCursor());
    const MapPosition start = board->getCursor();
    // One push seen as 30000, then 12000, then 0. The drop to 12000 must count neither as letting
    // go nor as a second push, so a cursor at x 3 ends at x 4 and stays in its row.
    pad->setLeftStick(30000, 0);
    step(2);
    pad->setLeftStick(12000, 0);  // past a quarter: still held, no new move
    step(2);
    pad->setLeftStick(0, 0);
    step(2);
    EXPECT_EQ(board->getCursor().x, start.x + 1) << "one move to the right per push";
    EXPECT_EQ(board->getCursor().y, start.y);
    buttons({"a"});
    EXPECT_NE(board->getSelectedTile(), nullptr) << "A picks the tile under the cursor";
}

TEST_F(KeyScriptLevelTest, LosingTheWindowsFocusOpensThePause) {
    PlayNormal* level = enterLevelOne();
    ASSERT_NE(level, nullptr) << script;
    ASSERT_TRUE(runner.stepUntil([&] { return level->getStatusPlay() == nubo::kPlaying; }, 60 * 5));
    // Both calls come with no frame between them; the pause is looked for after the next step.
    app.onEnterBackground();
    app.onEnterForeground();
    step();
    EXPECT_EQ(popupName(level), "pause-popup") << "back from another window, the level waits for the player";
    // Coming back must not start the clock either: it stands still until the player resumes.
    const float clock = level->getTimeLeft();
    advance(1.0);
    EXPECT_FLOAT_EQ(level->getTimeLeft(), clock);
    app.onEnterBackground();  // with the pause open: nothing more
    app.onEnterForeground();
    EXPECT_EQ(popupName(level), "pause-popup");
}

namespace {

// The options popup played with keys and the pad alone, from the home screen and from the pause.
class OptionsKeyTest : public KeyScriptLevelTest {
protected:
    // The popup counts as open only while it is the scope that has the keys; under another scope,
    // or once closed, this gives nullptr.
    nubo::OptionsPopup* options() {
        engine::Node* scope = nubo::KeyboardNavigator::scopeOf(director.getRunningScene());
        return dynamic_cast<nubo::OptionsPopup*>(scope);
    }
    // Tab until the framed button is the one named (at most a ring's length); false if never.
    bool tabTo(const std::string& name) {
        // Looks before it presses, so a button that already has the focus costs no key. After 24
        // presses the last stop is checked once more below, and a moment without any frame is no
        // error.
        for (int i = 0; i < 24; ++i) {
            if (framed() && framed()->getName() == name) return true;
            keys({"tab"});
        }
        return framed() && framed()->getName() == name;
    }
    // Reads the last request the recording backend received, and not the engine's own value. With
    // no recording or no such request it gives -1, which matches none of the expected volumes.
    static float lastVolume(engine::AudioRequest::Kind kind) {
        auto* recording = engine::AudioEngine::getInstance().getRecording();
        auto requests = recording ? recording->requestsOf(kind) : std::vector<engine::AudioRequest>{};
        return requests.empty() ? -1.0f : requests.back().volume;
    }
    // A missing file reads as an empty string, so the checks for a setting in it fail instead of
    // crashing.
    static std::string settingsFile(const char* name) {
        std::ifstream in(engine::FileUtils::getInstance().getSettingsPath() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(OptionsKeyTest, FromHomeEveryOptionChangesWithTheKeysAndThePadAndIsAppliedAtOnce) {
    ASSERT_TRUE(pads.open());
    nubo::HomeScene* home = launch();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(pad->attach());
    step(2);
    // Shows the focus first; tabTo() then walks on from there.
    keys({"tab"});
    ASSERT_TRUE(tabTo("options")) << "the gear is in the home screen's ring";
    keys({"enter"});
    nubo::OptionsPopup* popup = options();
    ASSERT_NE(popup, nullptr) << "Enter on the gear opens the options";
    EXPECT_EQ(home->getOpenPopup(), popup);
    EXPECT_FLOAT_EQ(popup->getChildByName("picture")->getScale(), 1.0f) << "at its full size from the first frame";
    // Ten lit steps are full volume, so one step is worth 0.1.
    EXPECT_EQ(popup->litMusicSteps(), 10);
    EXPECT_EQ(popup->litEffectsSteps(), 10);
    shot("options-home");

    keys({"tab"});
    ASSERT_NE(framed(), nullptr);
    EXPECT_EQ(framed()->getName(), nubo::OptionsPopup::kMusicDown) << "the focus starts on the first control";
    // Two presses on the same button: 10 steps become 8, and the engine's music volume becomes
    // 0.8.
    keys({"enter", "enter"});
    EXPECT_EQ(popup->litMusicSteps(), 8);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getEffectsVolume(), 1.0f) << "the music alone";

    // The pad takes over the focus the keys left, as both move the same one.
    buttons({"down"});
    ASSERT_NE(framed(), nullptr);
    EXPECT_EQ(framed()->getName(), nubo::OptionsPopup::kEffectsDown) << "the d-pad moves to the row below";
    // Three presses take the effects from 10 steps to 7, a volume of 0.7, and must leave the music
    // at 0.8.
    buttons({"a", "a", "a"});
    EXPECT_EQ(popup->litEffectsSteps(), 7);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.8f) << "the effects alone";
    EXPECT_FLOAT_EQ(lastVolume(engine::AudioRequest::Kind::EffectsVolume), 0.7f) << "what the sound device was told";
    EXPECT_FLOAT_EQ(lastVolume(engine::AudioRequest::Kind::MusicVolume), 0.8f);

    ASSERT_TRUE(tabTo(nubo::OptionsPopup::kMotion));
    keys({"enter"});
    EXPECT_TRUE(nubo::PlayerOptions::game().isReducedMotion());
    ASSERT_TRUE(tabTo(nubo::OptionsPopup::kFullscreen));
    // Space presses the focused button just as Enter does elsewhere in this test.
    keys({"space"});
    EXPECT_TRUE(director.getOpenGLView()->isFullscreen());
    EXPECT_THAT(settingsFile("window-settings.txt"), ::testing::HasSubstr("fullscreen=1"))
        << "kept where the window keeps it";

    // The quick sound switch silences both and keeps the levels; a volume step brings the sound back.
    keys({"m"});
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 1u);
    // Muting sets the engine's volume to 0 but leaves the eight steps lit, so the level chosen
    // before is not lost.
    EXPECT_EQ(popup->litMusicSteps(), 8);
    ASSERT_TRUE(tabTo(nubo::OptionsPopup::kMusicUp));
    // One step up from the kept 8 gives 9, so the music returns at 0.9 and not at 0.1, and the
    // sound is switched on by the same press.
    keys({"enter"});
    EXPECT_TRUE(nubo::BaseHomeScene::isVolumeOn());
    EXPECT_EQ(home->getVolumeButton()->getSelectedIndex(), 0u) << "the home switch shows the sound on again";
    EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getBackgroundMusicVolume(), 0.9f);

    buttons({"b"});
    EXPECT_EQ(options(), nullptr) << "B (the back key) closes the options";
    EXPECT_EQ(home->getOpenPopup(), nullptr);
    EXPECT_NE(running<nubo::HomeScene>(), nullptr);
    // Read from the file on disk, so a value that only changed in memory would not pass.
    const std::string store = settingsFile(engine::UserDefault::kFileName);
    EXPECT_THAT(store, ::testing::HasSubstr("music_volume")) << "saved as they changed";
    EXPECT_THAT(store, ::testing::HasSubstr("reduced_motion"));
}

TEST_F(OptionsKeyTest, FromThePauseTheOptionsHoldTheRunAndGiveThePauseBack) {
    PlayNormal* level = enterLevelOne();
    ASSERT_NE(level, nullptr) << script;
    ASSERT_TRUE(runner.stepUntil([&] { return level->getStatusPlay() == nubo::kPlaying; }, 60 * 5));
    keys({"p"});
    ASSERT_EQ(popupName(level), "pause-popup");
    advance(1.0);
    keys({"tab"});
    ASSERT_TRUE(tabTo("options")) << "the pause popup's gear";
    keys({"enter"});
    nubo::OptionsPopup* popup = options();
    ASSERT_NE(popup, nullptr);
    // Checks the hold on the level itself, which comes on top of the pause popup that is already
    // open.
    EXPECT_TRUE(director.getScheduler().isTargetPaused(level)) << "the run is held, as under the daily gift";
    EXPECT_FALSE(level->isSettledForDialog());
    shot("options-over-pause");

    // Tab shows the focus on the first control, music down, and Enter takes it from 10 steps to 9.
    keys({"tab", "enter"});  // music one step down
    EXPECT_EQ(nubo::PlayerOptions::game().musicSteps(), 9);
    // P would resume the level if it reached the pause below, so both popups must still be there
    // afterwards.
    keys({"p"});
    EXPECT_NE(options(), nullptr) << "P does not resume the level under the options";
    EXPECT_EQ(popupName(level), "pause-popup");
    ASSERT_TRUE(tabTo(nubo::OptionsPopup::kMotion));
    keys({"enter"});
    EXPECT_TRUE(nubo::PlayerOptions::game().isReducedMotion());

    // One press closes one layer: the options go and the hold on the level is lifted, but the
    // pause stays until P is pressed.
    keys({"back"});
    EXPECT_EQ(options(), nullptr);
    EXPECT_FALSE(director.getScheduler().isTargetPaused(level));
    EXPECT_EQ(popupName(level), "pause-popup") << "the pause is still there";
    keys({"p"});
    EXPECT_EQ(popupName(level), "");
    EXPECT_EQ(level->getStatusPlay(), nubo::kPlaying);
}
