/*
 * Feeds argument lists to LaunchOptions::parse and checks either the options it fills in or its
 * reason for refusing them. A result that tests false is a refusal, and the reason comes back
 * through the error string the caller passes in. Accepted lines are checked field by field.
 * Refused ones sit in two tables, one that pins the exact text and one that asks only for some
 * text.
 */
#include <gtest/gtest.h>

#include "app/LaunchOptions.h"

using nubo::LaunchOptions;

// These options are chosen to go together: --frames is accepted because --headless is present too,
// while the same option alone is refused in the table of bad input.
TEST(LaunchOptionsTest, ParsesEveryOption) {
    std::string error;
    auto o = LaunchOptions::parse({"--headless", "--data-dir", "d", "--lang", "vi", "--gateway", "http://127.0.0.1:8080",
                                   "--level", "12", "--frames", "300", "--dt", "0.02", "--now", "1700000000",
                                   "--script", "s.txt", "--screenshots", "shots", "--autoplay", "--verbose", "--version"},
                                  error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->lang, "vi");
    EXPECT_EQ(o->level, 12);
    EXPECT_EQ(o->frames, 300);
    EXPECT_DOUBLE_EQ(o->dt, 0.02);
    EXPECT_EQ(o->now, 1700000000);
    EXPECT_EQ(o->scriptFile, "s.txt");
    EXPECT_EQ(o->screenshotDir, "shots");
    EXPECT_TRUE(o->autoplay);
    EXPECT_TRUE(o->verbose);
    EXPECT_TRUE(o->version);
}

// Both limits are inclusive: 160 passes for --level and --board-sandbox while 161 is refused
// below, and a --dt of 0.0001 passes while 0.00001 is refused.
TEST(LaunchOptionsTest, TheLastLevelAndTheShortestFrameAreAccepted) {
    std::string error;
    auto o = LaunchOptions::parse({"--level", "160", "--headless", "--dt", "0.0001"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->level, LaunchOptions::kLastLevel);
    EXPECT_TRUE(LaunchOptions::parse({"--board-sandbox", "160"}, error)) << error;
    // A search that may match only at position 0 is a prefix check: it gives 0 when the text
    // begins with the name and a space, and npos otherwise, so the version itself is left open.
    EXPECT_EQ(LaunchOptions::versionText().rfind("nubo-connect ", 0), 0u);
}

TEST(LaunchOptionsTest, TakesTheGnuForms) {
    // --opt=VALUE, an unambiguous prefix, the short forms and -- all work; a second parse starts afresh.
    for (int round = 0; round < 2; ++round) {
        std::string error;
        // --head is enough to pick --headless, whereas --ver is refused elsewhere because
        // --version, --verify and --verbose all begin with it. The value is split off at the first
        // equals sign, so --data-dir=a=b gives a=b. The closing -- ends the options; a word after
        // it would be an unexpected argument.
        auto o = LaunchOptions::parse({"--level=7", "--head", "--data-dir=a=b", "--dt=0.5", "-V", "--"}, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->level, 7);
        EXPECT_TRUE(o->headless);
        EXPECT_EQ(o->dataDir, "a=b");
        EXPECT_DOUBLE_EQ(o->dt, 0.5);
        EXPECT_TRUE(o->version);
        EXPECT_FALSE(o->help);
    }
    std::string error;
    auto help = LaunchOptions::parse({"-h"}, error);
    ASSERT_TRUE(help) << error;
    EXPECT_TRUE(help->help);
    // A value that starts with a dash is still a value when it follows its option.
    auto dashed = LaunchOptions::parse({"--screenshots", "-shots"}, error);
    ASSERT_TRUE(dashed) << error;
    EXPECT_EQ(dashed->screenshotDir, "-shots");
}

TEST(LaunchOptionsTest, NamesWhatIsWrongInOneLine) {
    // The messages are compared whole, so a change of wording in the parser has to be made here as
    // well. The case with --replay, --verify and --autoplay names a replay so that it gets past
    // the rule that --verify needs one.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--ver"}, "option '--ver' is ambiguous"},
        {{"--headless=yes"}, "option '--headless' doesn't allow an argument"},
        {{"--level"}, "option '--level' requires an argument"},
        {{"--", "--headless"}, "unexpected argument '--headless'"},
        {{"level"}, "unexpected argument 'level'"},
        {{"--level=0"}, "--level takes a level number from 1 to 160"},
        {{"--verify"}, "--verify needs --replay"},
        {{"--replay=run.nrp", "--daily"}, "--level, --endless, --board-sandbox, --replay and --daily exclude each other"},
        {{"--replay", "run.nrp", "--verify", "--autoplay"}, "--verify and --autoplay exclude each other"},
        {{"--replay="}, "--replay takes a replay file"},
    };
    for (const auto& [args, message] : cases) {
        // A fresh string for each case, so a message left by the case before cannot make this one
        // pass.
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(args, error)) << args[0];
        EXPECT_EQ(error, message) << args[0];
    }
}

TEST(LaunchOptionsTest, RejectsBadInputWithAMessage) {
    // The negative --frames and the empty --script come with --headless, so the value itself is
    // the reason for the refusal. 1e-300 is a valid number above zero, which a plain test for more
    // than zero would let through.
    const std::vector<std::vector<std::string>> bad = {
        {"--level"},                         // missing value
        {"--level", "0"},                    // levels start at 1
        {"--level", "3x"},                   // not a number
        {"--dt", "0"},                       // no time would pass
        {"--dt", "abc"},                     //
        {"--frames", "-2", "--headless"},    //
        {"--gateway", "ftp://host"},         // only http and https
        {"--level", "2", "--endless"},       // two starts
        {"--frames", "10"},                  // headless only
        {"--exit-after-frames", "0"},        // at least the first frame
        {"--bogus"},                         //
        {"--level", "161"},                  // past the last level
        {"--board-sandbox", "161"},          //
        {"--data-dir", ""},                  // no folder
        {"--script", "", "--headless"},      // no file
        {"--dt", "0.00001"},                 // too short to move the clocks
        {"--dt", "1e-300"},                  //
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(LaunchOptionsTest, AnExitAfterSomeFramesNeedsNoHeadlessMode) {
    std::string error;
    auto o = LaunchOptions::parse({"--exit-after-frames", "1"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->exitAfterFrames, 1);
    EXPECT_FALSE(o->headless);
    // -1 stands for a frame count that was not given.
    EXPECT_EQ(o->frames, -1);
}

TEST(LaunchOptionsTest, AReplayCheckNeedsNoWindow) {
    std::string error;
    auto o = LaunchOptions::parse({"--replay=runs/last-1.nrp", "--verify"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->replayFile, "runs/last-1.nrp");
    EXPECT_TRUE(o->verify);
    // --verify switches headless on by itself; the command line above does not ask for it.
    EXPECT_TRUE(o->headless);
    auto watch = LaunchOptions::parse({"--replay", "a.nrp"}, error);
    ASSERT_TRUE(watch) << error;
    EXPECT_FALSE(watch->headless) << "watching is in the window unless --headless says otherwise";
    auto daily = LaunchOptions::parse({"--daily", "--headless", "--frames=5"}, error);
    ASSERT_TRUE(daily) << error;
    EXPECT_TRUE(daily->daily);
}
