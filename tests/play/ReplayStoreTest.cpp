// The replays folder: the best run per level and mode, the last few runs, the last week's daily
// bests, each file whole, and nothing but its own files ever removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board/PlayStatus.h"
#include "play/ReplayStore.h"
#include "store/PlayMode.h"
#include "support/TempDir.h"

namespace {

using nubo::Replay;
using nubo::ReplayStore;

// Builds the smallest run the store can take: one frame and one check on frame 0. The score
// doubles as the seed, so runs with different scores differ in more than their result. A test that
// adds frames has to move the check as well.
Replay run(int mode, int level, int score, int outcome = nubo::kWon, int64_t day = 0) {
    Replay r;
    r.mode = static_cast<uint8_t>(mode);
    r.level = level;
    r.day = day;
    r.seed = score;
    r.finalScore = score;
    r.outcome = outcome;
    r.frames.push_back({1.0f / 60, {}});
    r.checks.push_back({0, score, 0, outcome, 10, 1, 2.0f});
    return r;
}

// Counts the regular files directly in the folder, each adding 1 through the bool; subfolders are
// neither counted nor entered. The iterator throws when the folder does not exist, so something
// must have been written there first.
size_t filesIn(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file();
    return n;
}

TEST(ReplayStoreTest, KeepsTheBestOfEachLevelAWinAboveALossThenTheHigherScore) {
    testsupport::TempDir dir;
    ReplayStore store(dir.path());
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 4, 300, nubo::kFailed)));
    EXPECT_EQ(store.best(nubo::kNormalMode, 4)->finalScore, 300);
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 4, 200, nubo::kWon)));
    EXPECT_EQ(store.best(nubo::kNormalMode, 4)->finalScore, 200) << "a win beats a lost run's score";
    // True from keep means the run was stored, not that it became the best. The lost 900 and the
    // won 150 are both accepted here, yet the won 200 stays the best until the won 250 arrives.
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 4, 900, nubo::kFailed)));
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 4, 150, nubo::kWon)));
    EXPECT_EQ(store.best(nubo::kNormalMode, 4)->finalScore, 200);
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 4, 250, nubo::kWon)));
    EXPECT_EQ(store.best(nubo::kNormalMode, 4)->finalScore, 250);
    ASSERT_TRUE(store.keep(run(nubo::kEndlessMode, 1, 50, nubo::kFailed)));
    EXPECT_EQ(store.best(nubo::kEndlessMode, 1)->finalScore, 50);
    EXPECT_FALSE(store.best(nubo::kNormalMode, 5));
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 9, 400, nubo::kWon)));
    EXPECT_EQ(store.bestOfMode(nubo::kNormalMode)->level, 9);

    // A damaged best gives way to a whole run.
    std::ofstream(store.bestPath(nubo::kNormalMode, 9), std::ios::trunc) << "NUBORPLY half";
    // The unreadable file counts as no best at all, so even a lost run with 10 points takes the
    // place that a won 400 held.
    EXPECT_FALSE(store.best(nubo::kNormalMode, 9));
    ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 9, 10, nubo::kFailed)));
    EXPECT_EQ(store.best(nubo::kNormalMode, 9)->finalScore, 10);
}

TEST(ReplayStoreTest, HoldsABoundedNumberOfFilesAndRemovesOnlyItsOwn) {
    testsupport::TempDir dir;
    ReplayStore store(dir.path());
    // The two outside files are written before the first keep, so the folder has to be made by
    // hand. One has a different ending and the other has the store's ending with a letter before
    // the number.
    std::filesystem::create_directories(store.folder());
    const std::string foreign = store.folder() + "/last-notes.txt";
    const std::string looksLikeOurs = store.folder() + "/last-x1.nrp";
    std::ofstream(foreign) << "mine";
    std::ofstream(looksLikeOurs) << "mine too";
    // Scores rise from 100 to 111 while the levels go round 1, 2, 3, so the bests end as 109, 110
    // and 111, one file per level. The loop below uses the day as the score, which lets the checks
    // tell from a score which day's run they got.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(store.keep(run(nubo::kNormalMode, 1 + i % 3, 100 + i)));
    for (int day = 20000; day < 20010; ++day) ASSERT_TRUE(store.keep(run(Replay::kDailyMode, 1, day, nubo::kWon, day)));
    const std::vector<std::string> last = store.lastRuns();
    ASSERT_EQ(last.size(), static_cast<size_t>(ReplayStore::kLastRuns));
    std::string error;
    EXPECT_EQ(ReplayStore::readFile(last.front(), error)->finalScore, 20009) << "newest first";
    EXPECT_FALSE(store.best(Replay::kDailyMode, 20002)) << "a daily best older than a week is gone";
    EXPECT_EQ(store.best(Replay::kDailyMode, 20009)->finalScore, 20009);
    // 3 level bests, a week of daily ones, the last runs, and the two files the store did not make.
    EXPECT_EQ(filesIn(store.folder()), 3u + ReplayStore::kDailyDays + ReplayStore::kLastRuns + 2u);
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_TRUE(std::filesystem::exists(looksLikeOurs));
}

TEST(ReplayStoreTest, ARunTooLongToKeepIsNotWritten) {
    testsupport::TempDir dir;
    ReplayStore store(dir.path());
    Replay r = run(nubo::kEndlessMode, 1, 10);
    // Typed text that does not compress: 25,000 frames of 200 bytes each.
    uint32_t x = 12345;
    r.frames.resize(25000);
    for (auto& frame : r.frames) {
        nubo::ReplayEvent typed;
        typed.input.kind = engine::InputEvent::Kind::Text;
        // The top byte of a 32-bit generator gives varied bytes that are the same on each run;
        // unsigned overflow wraps, as it is meant to. In all that is 5,000,000 bytes of text.
        for (int i = 0; i < 200; ++i) typed.input.text.push_back(static_cast<char>((x = x * 1664525u + 1013904223u) >> 24));
        frame = {1.0f / 60, {typed}};
    }
    // The check that run() put on frame 0 moves to the last frame, 24,999, so that the replay is
    // well formed apart from its size. The assertion after it makes sure that size is the reason
    // for the refusal.
    r.checks.back().frame = static_cast<uint32_t>(r.frames.size() - 1);
    ASSERT_GT(r.encode().size(), ReplayStore::kMaxFileBytes);
    EXPECT_FALSE(store.keep(r));
    EXPECT_FALSE(std::filesystem::exists(store.folder() + "/last-1.nrp"));
}

}  // namespace
