/*
 * Launches real programs and checks how arguments, failed starts and ended children are handled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/ProcessLauncher.h"
#include "support/TempDir.h"

namespace nubo {
namespace {

// Waits, for at most five seconds, until every child has ended and been reaped.
bool reapAll(ProcessLauncher& launcher) {
    // Looks before each sleep, so children that have already ended cost no wait; 500 rounds of 10
    // ms make the limit.
    for (int i = 0; i < 500; ++i) {
        if (launcher.reapFinished() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProcessLauncherTest, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    testsupport::TempDir dir;
    // A shell would split this at `;` and `|` and run `touch x`; a direct launch makes one file
    // with this very name.
    const std::string name = dir.file("a;b $(touch x) `id` | c");
    ProcessLauncher launcher;
    ASSERT_TRUE(launcher.launch({"touch", name}));
    ASSERT_TRUE(reapAll(launcher));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(ProcessLauncherTest, AProgramThatCannotStartIsAFailure) {
    ProcessLauncher launcher;
    EXPECT_FALSE(launcher.launch({}));
    EXPECT_FALSE(launcher.launch({""}));
    EXPECT_FALSE(launcher.launch({"nubo-no-such-program-here"}));
    // A failed start leaves no child to reap.
    EXPECT_EQ(launcher.reapFinished(), 0u);
}

}  // namespace
}  // namespace nubo
