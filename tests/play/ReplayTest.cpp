// Runs recorded and played back: a run played under one pattern of frame times, recorded, encoded,
// read back and replayed (the replay's own frames measured at another rate) goes through the same
// state frame for frame; a replay that claims what its run did not do is told apart, at its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PlayTestEnv.h"
#include "board/Card.h"
#include "board/DrawPath.h"
#include "board/MapNubo.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystemQuad.h"
#include "play/PlayNormal.h"
#include "play/Replay.h"
#include "play/RunPlayback.h"
#include "play/RunRecorder.h"
#include "play/WordMapScene.h"
#include "shell/ui/DailyReward.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/ToastSystem.h"
#include "engine/TimeSource.h"
#include "store/PlayerOptions.h"
#include "store/UserData.h"

namespace {

using nubo::PlayNormal;
using nubo::Replay;

// Everything of the run a player could see or the rules could read, as text, one line per frame.
std::string stateOf(const PlayNormal& scene) {
    // Two runs are compared through these strings, so a field left out here is a difference that
    // goes unnoticed. Values sent through add are printed with six decimals; those that must match
    // exactly are written in another way.
    std::string s;
    auto add = [&s](const std::string& name, double v) { s += name + "=" + std::to_string(v) + " "; };
    add("score", scene.getScore());
    // The time left is compared by its bits: two floats that differ in the last place could print
    // the same six decimals, yet they would drift apart over later frames.
    s += "left=" + std::to_string(std::bit_cast<uint32_t>(scene.getTimeLeft())) + " ";
    add("limit", scene.getTimeLimit());
    add("status", scene.getStatusPlay());
    add("live", scene.getLive());
    add("boom", scene.getBoomUses());
    add("refresh", scene.getRefreshUses());
    add("clock", scene.getClockUses());
    add("items", scene.isEnableUseItem());
    add("popup", scene.getCurrentPopup() != nullptr);
    const nubo::MapNubo* board = scene.getBoard();
    if (!board) return s;
    add("combo", board->getCombo());
    // The generator's state is written as an integer, since a double may round a wide one. One
    // draw too many shows here in the very frame it happens, even if no tile has changed yet.
    s += "random=" + std::to_string(board->getRandom().state()) + " ";
    add("touch", board->isTouchEnabled());
    add("selected", board->getSelectedTile() ? board->getSelectedTile()->getKind() : -1);
    for (const auto& tile : board->getTiles()) {
        s += std::to_string(tile->getKind()) + "@" + std::to_string(tile->getCellX()) + "," +
             std::to_string(tile->getCellY()) + ":" + std::to_string(tile->getPositionX()) + "," +
             std::to_string(tile->getPositionY()) + (tile->isFaceDown() ? "d " : " ");
    }
    return s;
}

// A frame time for every frame number.
using Pattern = std::function<float(uint64_t frame)>;

// One row of the parameter table. The name becomes part of the test's name, and dt gives the frame
// time by frame number, so a case runs the same way each time.
struct PatternCase {
    const char* name;
    int mode;
    int level;
    Pattern dt;
    bool gift = false;  // the day's gift arrives mid-run: its dialog holds the scene until closed
};

class ReplayTest : public playtest::PlayTestEnv, public testing::WithParamInterface<PatternCase> {
protected:
    // Steps with the pattern's frame times and writes down the scene's state after every frame.
    void recordStates(const Pattern& dt, std::vector<std::string>& states) {
        // The first frame's time has to be set before anything runs, because the hook acts after a
        // frame and sets the time of the next one. The hook copies dt but keeps a reference to
        // states, so the caller's vector must live as long as the hook does.
        runner.setDt(dt(0));
        runner.setAfterFrame([this, dt, &states](uint64_t frame) {
            // Nothing is written while watched_ is null. startLevel steps a frame before it
            // returns the scene, so that frame passes unseen and the caller adds its state by
            // hand.
            if (PlayNormal* scene = watched_) states.push_back(stateOf(*scene));
            runner.setDt(dt(frame));
        });
    }

    // The scripted player of one run: a pause and a bomb early on, then pairs until the level is won;
    // an endless run plays some pairs, then lets the clock run out and gives up at the offer.
    void playRun(int mode, bool gift) {
        // The assertions in here end this function but not the test that called it, so callers
        // must look at HasFatalFailure afterwards. The waits go by the scene's state and not by a
        // fixed count, since the patterns cover very different times in the same number of frames.
        PlayNormal* scene = play();
        ASSERT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kPlaying; }, 600));
        pressBack();
        ASSERT_NE(scene->getCurrentPopup(), nullptr);
        step(7);
        tapNamed(scene->getCurrentPopup(), "close");
        ASSERT_TRUE(stepUntil([&] { return scene->isEnableUseItem(); }, 600));
        tapAndStep(scene->getItemBar().boomButton());
        if (gift) {
            // The reply is sent after the bomb, so the gift falls inside the recorded part of the
            // run. Its number equals kNow, which keeps the server's time and the fixed clock in
            // agreement.
            replyServerTime("1700000000");
            nubo::DailyReward* reward = nubo::DailyReward::system();
            ASSERT_TRUE(stepUntil([&] { return reward->getState() == nubo::DailyReward::State::Showing; }, 600));
            step(40);
            tapNamed(reward->getPopup(), "close");
            ASSERT_EQ(reward->getState(), nubo::DailyReward::State::Done);
        }
        if (mode == nubo::kNormalMode) {
            ASSERT_TRUE(clearBoard());
        } else {
            // A successful tap counts as a pair; otherwise the comma expression steps one frame
            // and adds 0. The board thus gets time to finish moving before the next try, and six
            // pairs are really played however many frames that takes.
            for (int pairs = 0; pairs < 6;) pairs += tapJoinablePair() ? 1 : (step(), 0);
            ASSERT_TRUE(stepUntil([&] { return scene->getCurrentPopup() != nullptr; }, 60 * 200));
            step(5);
            tapNamed(scene->getCurrentPopup(), "close");
        }
        // The replay is there only some frames after the level is decided, so the wait is for the
        // recording itself and not for the status.
        ASSERT_TRUE(stepUntil([&] { return scene->getRecordedReplay().has_value(); }, 60 * 30));
        step();
    }

    PlayNormal* watched_ = nullptr;
};

TEST_P(ReplayTest, APlaybackGoesThroughTheRunsEveryStateFrameForFrame) {
    const PatternCase& c = GetParam();
    UserData::setLive(7);
    UserData::save();
    std::vector<std::string> live;
    recordStates(c.dt, live);
    watched_ = startLevel(c.mode, c.level);
    // startLevel has already stepped the first frame while watched_ was still null. Without this
    // entry the list would start one frame late and each comparison with the playback would be off
    // by one.
    live.push_back(stateOf(*watched_));  // the frame in which it entered
    playRun(c.mode, c.gift);
    if (HasFatalFailure()) return;
    const PlayNormal* recorded = play();
    ASSERT_TRUE(recorded->getRecordedReplay());
    const Replay& replay = *recorded->getRecordedReplay();
    EXPECT_EQ(replay.seed, recorded->getSeed());
    EXPECT_EQ(replay.gems, 7);
    // The replay holds the gem count from the start of the run, 7, although the gift changes the
    // player's gems on the way.
    if (c.gift) {
        EXPECT_GT(recorded->getLive(), 6) << "the gift's gems came during the run";
    }
    EXPECT_EQ(replay.finalScore, recorded->getScore());
    EXPECT_EQ(replay.outcome, c.mode == nubo::kNormalMode ? nubo::kWon : nubo::kFailed);
    const size_t runFrames = replay.frames.size();
    ASSERT_GE(live.size(), runFrames);
    // The hook goes on writing after the recording has ended, for instance during the extra step
    // at the end of playRun. The surplus is cut off so that both lists cover exactly the frames in
    // the replay.
    live.resize(runFrames);

    std::string error;
    std::optional<Replay> read = Replay::decode(replay.encode(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, replay);

    // Another player's record and the current time do not matter: the replay carries its start.
    UserData::setLive(0);
    UserData::save();
    engine::TimeSource::setFixed(kNow + 1234);
    std::vector<std::string> again;
    engine::RefPtr<PlayNormal> playback = PlayNormal::replayScene(*read);
    std::optional<nubo::RunPlayback::Result> result;
    playback->getPlayback()->setDoneCallback([&](const nubo::RunPlayback::Result& r) { result = r; });
    watched_ = playback.get();
    runner.setAfterFrame([&](uint64_t) {
        // The result may arrive during the last frame, before this hook runs for it. The second
        // condition still lets that frame's state in; once the list is full and the result is
        // known, later frames are left out.
        if (!result || again.size() < runFrames) again.push_back(stateOf(*playback));
        runner.setDt(1.0f / 24);  // what this machine measures is not what the frame steps with
    });
    // The scene is put on without startScene, which would step a frame on its own. Here the hook
    // is already set and sees the playback's first frame, so no state has to be added by hand as
    // it was for the live run.
    director.replaceScene(playback);
    // The playback should need one step for each recorded frame; the ten extra leave room for the
    // change of scene. A playback that stalls fails here instead of running on.
    ASSERT_TRUE(stepUntil([&] { return result.has_value(); }, static_cast<int>(runFrames) + 10));
    EXPECT_TRUE(result->verified) << result->divergence;
    EXPECT_EQ(result->score, replay.finalScore);
    ASSERT_EQ(again.size(), live.size());
    // ASSERT stops at the first difference, so the message names the frame where the runs part and
    // not the many that differ because of it.
    for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(again[i], live[i]) << "frame " << i;
    EXPECT_EQ(UserData::getLive(), 0) << "a playback spends and saves nothing";
    // The hook refers to local variables of this test, so it has to go before they do.
    runner.setAfterFrame(nullptr);
}

float steady(uint64_t) { return 1.0f / 60; }
// A window's frames: uneven, with now and then a long one.
float uneven(uint64_t frame) {
    // The term frame * 7 vanishes modulo 7, which leaves (frame / 5) % 7 as the index: each time
    // is held for five frames and the cycle is 35 frames long. Frames 0 to 4 take 1/144 s, frames
    // 5 to 9 take 1/30 s, and frames 25 to 29 take the long 0.25 s.
    static const float kTimes[] = {1.0f / 144, 1.0f / 30, 0.0123f, 1.0f / 60, 0.0009f, 0.25f, 1.0f / 75};
    return kTimes[(frame * 7 + frame / 5) % 7];
}

// The lambda turns each case's name into the end of the test's name, so names must be unique and
// made of letters, digits or underscores. Rows without the last value run without a gift.
INSTANTIATE_TEST_SUITE_P(Runs, ReplayTest,
                         testing::Values(PatternCase{"NormalSteady", nubo::kNormalMode, 2, steady},
                                         PatternCase{"NormalUneven", nubo::kNormalMode, 2, uneven},
                                         PatternCase{"FlipLevelUneven", nubo::kNormalMode, 8, uneven},
                                         PatternCase{"EndlessUneven", nubo::kEndlessMode, 1, uneven},
                                         PatternCase{"DailyGiftMidRun", nubo::kNormalMode, 2, uneven, true},
                                         PatternCase{"DailyGiftMidEndlessRun", nubo::kEndlessMode, 1, steady, true}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

// Reduced motion changes what is drawn, never the run: a run recorded with it on plays back to the
// same end with it off and the other way round, through the same states frame for frame (where the
// tiles are drawn aside). With it on, no particle burst shows, no tile is ever seen turned, and a
// shifted tile is in its new cell at once.
class ReducedMotionReplayTest : public ReplayTest {
protected:
    // What the rules see, without where the sprites are drawn.
    static std::string logicOf(const PlayNormal& scene) {
        // Drawn positions are left out because reduced motion is allowed to change them. Cells,
        // the random state and the idle mark stay in: a tile that stays busy for longer with
        // motion on would accept taps at other times, and so change the run.
        std::string s = "score=" + std::to_string(scene.getScore()) +
                        " left=" + std::to_string(std::bit_cast<uint32_t>(scene.getTimeLeft())) +
                        " status=" + std::to_string(scene.getStatusPlay()) + " live=" + std::to_string(scene.getLive()) +
                        " items=" + std::to_string(scene.isEnableUseItem()) +
                        " popup=" + std::to_string(scene.getCurrentPopup() != nullptr);
        const nubo::MapNubo* board = scene.getBoard();
        if (!board) return s;
        s += " combo=" + std::to_string(board->getCombo()) + " random=" + std::to_string(board->getRandom().state()) +
             " touch=" + std::to_string(board->isTouchEnabled());
        for (const auto& tile : board->getTiles()) {
            s += " " + std::to_string(tile->getKind()) + "@" + std::to_string(tile->getCellX()) + "," +
                 std::to_string(tile->getCellY()) + (tile->isIdle() ? "" : "b") + (tile->isFaceDown() ? "d" : "");
        }
        return s;
    }
    // Counts gathered over a whole run. Since they are sums over frames, a zero means that the
    // effect did not show in a single watched frame, while a positive number says only that it did
    // occur.
    struct Looks {
        int bursts = 0;          // frames with a particle burst on the board
        int turned = 0;          // tile-frames seen edge-on or on their way
        int awayFromCell = 0;    // tile-frames drawn elsewhere than their cell
    };
    static void look(const PlayNormal& scene, Looks& looks) {
        const nubo::MapNubo* board = scene.getBoard();
        if (!board) return;
        for (const auto& child : board->getChildren()) {
            if (dynamic_cast<const engine::ParticleSystemQuad*>(child.get())) {
                ++looks.bursts;
                // One burst is enough for this frame, so the count is of frames and not of
                // particle systems. Only direct children of the board are looked at.
                break;
            }
        }
        for (const auto& tile : board->getTiles()) {
            if (tile->getTurnAngle() != 0.0f) ++looks.turned;
            // The place a resting tile should have is worked out from its cell with the board's
            // own measures and compared with where it is drawn. The tolerance of 0.01 absorbs
            // rounding, and a tile off in both directions still counts once.
            const engine::Vec2 cell = nubo::createPositionFromMap(static_cast<float>(tile->getCellX()),
                                                            static_cast<float>(tile->getCellY()), board->getCellSize(),
                                                            board->getRows());
            if (std::abs(tile->getPositionX() - cell.x) > 0.01f || std::abs(tile->getPositionY() - cell.y) > 0.01f)
                ++looks.awayFromCell;
        }
    }
    // Records a run with reduced motion as given, then plays it back with it the other way.
    void recordThenWatchTheOtherWay(bool reducedWhileRecording, Looks& recordedLooks) {
        const PatternCase& c = GetParam();
        // The option is set before the level is built and turned round before the playback is
        // built, so each scene has one setting from its first frame to its last.
        nubo::PlayerOptions::game().setReducedMotion(reducedWhileRecording);
        std::vector<std::string> live;
        runner.setDt(c.dt(0));
        runner.setAfterFrame([&](uint64_t frame) {
            if (PlayNormal* scene = watched_) {
                live.push_back(logicOf(*scene));
                look(*scene, recordedLooks);
            }
            runner.setDt(c.dt(frame));
        });
        watched_ = startLevel(c.mode, c.level);
        live.push_back(logicOf(*watched_));
        playRun(c.mode, false);
        if (HasFatalFailure()) return;
        const engine::Node* end = play()->getCurrentPopup();
        ASSERT_NE(end, nullptr) << "the end screen";
        if (reducedWhileRecording) {
            EXPECT_FLOAT_EQ(end->getChildByName("picture")->getScale(), 1.0f) << "the end screen is there at once";
        }
        ASSERT_TRUE(play()->getRecordedReplay());
        const Replay replay = *play()->getRecordedReplay();
        live.resize(replay.frames.size());

        nubo::PlayerOptions::game().setReducedMotion(!reducedWhileRecording);
        engine::RefPtr<PlayNormal> playback = PlayNormal::replayScene(replay);
        std::optional<nubo::RunPlayback::Result> result;
        playback->getPlayback()->setDoneCallback([&](const nubo::RunPlayback::Result& r) { result = r; });
        std::vector<std::string> again;
        // This hook sets no frame time, so the runner keeps the last one from the recording. That
        // does not matter to the result, as the playback steps with the times stored in the
        // replay.
        runner.setAfterFrame([&](uint64_t) {
            if (!result || again.size() < live.size()) again.push_back(logicOf(*playback));
        });
        director.replaceScene(playback);
        ASSERT_TRUE(stepUntil([&] { return result.has_value(); }, static_cast<int>(replay.frames.size()) + 10));
        // The test calls this function twice. The old hook refers to locals that are about to go,
        // and a watched_ left over from the first pass would let the next startLevel write down a
        // state of the old scene.
        runner.setAfterFrame(nullptr);
        watched_ = nullptr;
        EXPECT_TRUE(result->verified) << result->divergence;
        EXPECT_EQ(result->score, replay.finalScore);
        ASSERT_EQ(again.size(), live.size());
        for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(again[i], live[i]) << "frame " << i;
    }
};

TEST_P(ReducedMotionReplayTest, ARunPlaysTheSameWithReducedMotionOnOrOffAndOnlyLooksStill) {
    Looks still, moving;
    recordThenWatchTheOtherWay(true, still);
    // A fatal failure inside the helper ends only the helper. Without this return the counts of an
    // unfinished run would be checked as if they were complete.
    if (HasFatalFailure()) return;
    EXPECT_EQ(still.bursts, 0) << "no particles";
    EXPECT_EQ(still.turned, 0) << "no tile is seen turning";
    EXPECT_EQ(still.awayFromCell, 0) << "shifted tiles are in their cells at once";
    recordThenWatchTheOtherWay(false, moving);
    if (HasFatalFailure()) return;
    // The same counts must be above zero with motion on. This shows that look can see the effects
    // at all, so the zeros above mean something.
    EXPECT_GT(moving.bursts, 0) << "with motion, removed pairs burst";
    EXPECT_GT(moving.turned, 0) << "and tiles turn";
    // Travelling tiles are asked for only in normal mode on a level other than 8, which of the
    // cases below leaves level 2.
    if (GetParam().mode == nubo::kNormalMode && GetParam().level != 8) {
        EXPECT_GT(moving.awayFromCell, 0) << "and shifted tiles travel";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ReducedMotionReplayTest,
                         testing::Values(PatternCase{"NormalUneven", nubo::kNormalMode, 2, uneven},
                                         PatternCase{"FlipLevelUneven", nubo::kNormalMode, 8, uneven},
                                         PatternCase{"EndlessSteady", nubo::kEndlessMode, 1, steady}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// One recorded level, made once for the cases below.
class ReplayTamperTest : public playtest::PlayTestEnv {
protected:
    // ASSERT cannot be used in a function that returns a value, so failures are noted with EXPECT
    // and the function goes on. With no recording it returns an empty Replay, which the callers'
    // first assertions are there to catch.
    Replay recordLevel() {
        nubo::PlayNormal* scene = startLevel(nubo::kNormalMode, 3);
        EXPECT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kPlaying; }, 600));
        EXPECT_TRUE(clearBoard());
        EXPECT_TRUE(stepUntil([&] { return scene->getRecordedReplay().has_value(); }, 60 * 30));
        return scene->getRecordedReplay().value_or(Replay{});
    }
    // Works on the Replay as it is, without encoding it, so edits reach the playback and are not
    // stopped by the reader. If no result comes within the replay's length plus ten frames, the
    // answer is an unverified one with a text of its own.
    nubo::RunPlayback::Result playBack(const Replay& replay) {
        engine::RefPtr<PlayNormal> scene = PlayNormal::replayScene(replay);
        std::optional<nubo::RunPlayback::Result> result;
        scene->getPlayback()->setDoneCallback([&](const nubo::RunPlayback::Result& r) { result = r; });
        director.replaceScene(scene);
        stepUntil([&] { return result.has_value(); }, static_cast<int>(replay.frames.size()) + 10);
        return result.value_or(nubo::RunPlayback::Result{false, 0, "never ended"});
    }
};

TEST_F(ReplayTamperTest, AnEditedReplayIsToldApartAtItsFirstWrongFrame) {
    const Replay replay = recordLevel();
    ASSERT_FALSE(replay.frames.empty());
    EXPECT_TRUE(playBack(replay).verified);

    Replay more = replay;
    // The final score and the last check are raised together, so the replay agrees with itself and
    // only playing it can show the false claim. The message has to name the score the run really
    // reached.
    more.finalScore += 100;
    more.checks.back().score += 100;
    const auto claimed = playBack(more);
    EXPECT_FALSE(claimed.verified);
    EXPECT_NE(claimed.divergence.find("score " + std::to_string(replay.finalScore)), std::string::npos) << claimed.divergence;

    Replay otherSeed = replay;
    otherSeed.seed += 1;
    const auto reseeded = playBack(otherSeed);
    EXPECT_FALSE(reseeded.verified);
    // rfind with position 0 looks only at the start, so this asks whether the text begins with
    // "frame ". Which frame it is depends on the seed and is left open.
    EXPECT_EQ(reseeded.divergence.rfind("frame ", 0), 0u) << reseeded.divergence;

    Replay otherLevel = replay;
    otherLevel.level = 4;
    EXPECT_FALSE(playBack(otherLevel).verified);

    // The first tap of the run moved off its tile: the run goes otherwise from that frame on.
    Replay moved = replay;
    // Zero also stands for "none found yet": the outer loop stops after the first frame that has a
    // touch, and the assertion below refuses a tap in frame 0. All touch events in the found frame
    // are moved together.
    size_t tapped = 0;
    for (size_t i = 0; i < moved.frames.size() && !tapped; ++i) {
        for (auto& e : moved.frames[i].events) {
            if (e.kind == nubo::ReplayEvent::Kind::Input && e.input.isTouch()) {
                e.input.location = {2, 2};
                tapped = i;
            }
        }
    }
    ASSERT_GT(tapped, 0u);
    const auto off = playBack(moved);
    EXPECT_FALSE(off.verified);
    EXPECT_EQ(off.divergence.rfind("frame " + std::to_string(tapped), 0), 0u) << off.divergence;

    Replay cut = replay;
    cut.frames.resize(cut.frames.size() / 2);
    // Checks beyond the cut go too, so that none points past the last frame. With 1,000 frames cut
    // to 500, the checks on frames 0 to 499 stay. What remains is a true run that merely stops too
    // early, and the message must say so.
    cut.checks.erase(std::remove_if(cut.checks.begin(), cut.checks.end(),
                                    [&](const nubo::ReplayCheck& c) { return c.frame >= cut.frames.size(); }),
                     cut.checks.end());
    const auto shortened = playBack(cut);
    EXPECT_FALSE(shortened.verified);
    EXPECT_NE(shortened.divergence.find("the recording ends"), std::string::npos) << shortened.divergence;
}

TEST_F(ReplayTamperTest, ReadingRefusesWhatIsNotAWholeReplay) {
    const Replay replay = recordLevel();
    const std::string bytes = replay.encode();
    std::string error;
    ASSERT_TRUE(Replay::decode(bytes, error)) << error;

    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    // Returns a changed copy, so the cases do not affect one another. The positions used below tie
    // this test to the file layout: byte 8 is the format number and byte 9 the mode, and a field
    // put in before them would move both.
    auto patched = [&](size_t at, char value) {
        std::string b = bytes;
        b[at] = value;
        return b;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::string(); }},
        {"another file", [] { return std::string("\x89PNG\r\n\x1a\n and so on"); }},
        {"a later format", [&] { return patched(8, 2); }},
        {"an unknown mode", [&] { return patched(9, 7); }},
        {"cut in the header", [&] { return bytes.substr(0, 30); }},
        {"cut in the body", [&] { return bytes.substr(0, bytes.size() - 5); }},
        {"a byte more", [&] { return bytes + "x"; }},
        {"a damaged body", [&] { return patched(bytes.size() - 8, static_cast<char>(bytes[bytes.size() - 8] ^ 0x55)); }},
    };
    for (const Case& c : cases) {
        // Cleared before each case, or a message from the case before could pass for this one's.
        error.clear();
        EXPECT_FALSE(Replay::decode(c.make(), error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }

    // Values a run could not have: each one is refused by name, not played.
    auto refused = [&](const std::function<void(Replay&)>& edit) {
        // The edited replay is encoded afresh, so the file around it is whole and the refusal must
        // come from the value itself. This relies on encode writing impossible values as they are
        // instead of correcting them.
        Replay r = replay;
        edit(r);
        std::string why;
        return !Replay::decode(r.encode(), why) && !why.empty();
    };
    EXPECT_TRUE(refused([](Replay& r) { r.frames[0].dt = -0.01f; }));
    EXPECT_TRUE(refused([](Replay& r) { r.frames[0].dt = std::nanf(""); }));
    EXPECT_TRUE(refused([](Replay& r) { r.frames[0].dt = 5.0f; }));
    EXPECT_TRUE(refused([](Replay& r) { r.gems = -1; }));
    EXPECT_TRUE(refused([](Replay& r) { r.designWidth = std::numeric_limits<float>::infinity(); }));
    // One event more than the limit, the smallest number that must be refused.
    EXPECT_TRUE(refused([](Replay& r) { r.frames[1].events.assign(Replay::kMaxEventsPerFrame + 1, {}); }));
    // Frames are counted from 0, so a check on frame frames.size() lies just past the end: with
    // 100 frames the last valid one is 99.
    EXPECT_TRUE(refused([](Replay& r) { r.checks.back().frame = static_cast<uint32_t>(r.frames.size()); }));
}

}  // namespace

namespace {

class WatchBestRunTest : public playtest::PlayTestEnv {
protected:
    void SetUp() override {
        // The base class has to set up first, since it puts fresh singletons in place; scenes
        // registered before that could be lost.
        PlayTestEnv::SetUp();
        auto* gm = nubo::GlobalManager::getInstance();
        gm->registerScene(nubo::GlobalManager::SceneKind::WorldMap,
                          [](int) { return engine::RefPtr<engine::Scene>(nubo::WordMapScene::create()); });
        gm->registerScene(nubo::GlobalManager::SceneKind::BestRun, [](int mode) {
            return engine::RefPtr<engine::Scene>(PlayNormal::bestRunScene(mode, 0));
        });
    }
    // Wins level 1 as a fresh player: its replay becomes the level's best.
    int winLevelOne() {
        PlayNormal* scene = startLevel(nubo::kNormalMode, 1);
        EXPECT_TRUE(stepUntil([&] { return scene->getStatusPlay() == nubo::kPlaying; }, 600));
        EXPECT_TRUE(clearBoard());
        EXPECT_TRUE(stepUntil([&] { return scene->getRecordedReplay().has_value(); }, 60 * 30));
        return scene->getScore();
    }
    // Gathers the nodes named "watch" at any depth, parents before their children. The lambda is
    // held in a std::function so that it can call itself. The pointers are borrowed and last only
    // as long as the tree under root.
    static std::vector<engine::Node*> watchButtons(const engine::Node* root) {
        std::vector<engine::Node*> found;
        std::function<void(const engine::Node*)> walk = [&](const engine::Node* n) {
            for (const auto& child : n->getChildren()) {
                if (child->getName() == "watch") found.push_back(child.get());
                walk(child.get());
            }
        };
        walk(root);
        return found;
    }
    PlayNormal* playbackRunning() { return dynamic_cast<PlayNormal*>(director.getRunningScene()); }
};

TEST_F(WatchBestRunTest, TheMapsBubbleOffersItsKeptRunAndPlaysItBack) {
    const int score = winLevelOne();
    auto map = nubo::WordMapScene::create();
    director.replaceScene(map);
    step(2);
    const std::vector<engine::Node*> buttons = watchButtons(map.get());
    ASSERT_EQ(buttons.size(), 1u) << "only map 1 has a kept run";
    // The watch button's tag is negative so that it cannot be taken for a map button's, which
    // count up from 0. For the first map the index with a minus sign would still be 0, the map
    // button's own tag, so it is -1.
    EXPECT_EQ(buttons[0]->getTag(), -1) << "map 1's";
    EXPECT_EQ(map->getMapButton(0)->getTag(), 0);
    EXPECT_EQ(map->getMapButton(1)->getTag(), 1);
    tapAndStep(buttons[0]);
    PlayNormal* watched = playbackRunning();
    ASSERT_NE(watched, nullptr);
    ASSERT_TRUE(watched->isPlayback());
    const int liveBefore = UserData::getLive();
    tapJoinablePair();  // the watcher's taps do not reach the run
    replyServerTime("1700000000");  // nor does the day's gift: its dialog waits for the end
    nubo::DailyReward* reward = nubo::DailyReward::system();
    // The predicate runs for each frame and also does the checking: until the playback is done,
    // the gift's dialog must not show. Done is asked first, because from that frame on the dialog
    // may appear.
    ASSERT_TRUE(stepUntil([&] {
        if (watched->getPlayback()->isDone()) return true;
        EXPECT_NE(reward->getState(), nubo::DailyReward::State::Showing);
        return false;
    }, 60 * 120));
    EXPECT_TRUE(watched->getPlayback()->getResult()->verified) << watched->getPlayback()->getResult()->divergence;
    EXPECT_TRUE(stepUntil([&] { return reward->getState() == nubo::DailyReward::State::Showing; }, 60 * 5));
    EXPECT_EQ(watched->getScore(), score);
    EXPECT_EQ(UserData::getLive(), liveBefore);
}

TEST_F(WatchBestRunTest, TheBoardsWatchButtonPlaysTheModesBestOrSaysThereIsNone) {
    // Nothing has been played yet in this fresh world, so there is no best run and a toast says so
    // instead of a scene change.
    nubo::GlobalManager::getInstance()->watchBestRun(nubo::kEndlessMode);
    ASSERT_NE(nubo::ToastSystem::system()->getToastLabel(), nullptr);
    EXPECT_EQ(nubo::ToastSystem::system()->getToastLabel()->getString(), nubo::GlobalManager::kNoRunKept);

    winLevelOne();
    nubo::GlobalManager::getInstance()->watchBestRun(nubo::kNormalMode);
    // playbackRunning gives null while the running scene is of another type, so it is tested
    // before isPlayback is asked.
    ASSERT_TRUE(stepUntil([&] { return playbackRunning() && playbackRunning()->isPlayback(); }, 60));
    step(30);
    pressBack();  // leaves for the world map
    ASSERT_TRUE(stepUntil([&] { return dynamic_cast<nubo::WordMapScene*>(director.getRunningScene()) != nullptr; }, 60));
}

}  // namespace
