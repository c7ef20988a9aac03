#include <gtest/gtest.h>

#include "app/LaunchOptions.h"

using nubo::LaunchOptions;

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

TEST(LaunchOptionsTest, TheLastLevelAndTheShortestFrameAreAccepted) {
    std::string error;
    auto o = LaunchOptions::parse({"--level", "160", "--headless", "--dt", "0.0001"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->level, LaunchOptions::kLastLevel);
    EXPECT_TRUE(LaunchOptions::parse({"--board-sandbox", "160"}, error)) << error;
    EXPECT_EQ(LaunchOptions::versionText().rfind("nubo-connect ", 0), 0u);
}

TEST(LaunchOptionsTest, RejectsBadInputWithAMessage) {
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
