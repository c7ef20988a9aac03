// The verifier runs the game's own binary on a replay in a process of its own: a run that plays as
// recorded gives its score; a claim the run did not make, another day's deal, a file too large, a
// check that spins or outlives its time are each refused with the reason; the queue is bounded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/ReplayVerifier.h"
#include "support/TempDir.h"

namespace {

using nubo::gateway::ReplayVerifier;
using nubo::gateway::Verdict;
using nubo::gateway::VerifierLimits;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The header fields of docs/replays.md this test edits.
size_t versionEnd(const std::string& r) { return 11 + static_cast<unsigned char>(r.at(10)); }
size_t finalScoreAt(const std::string& r) { return versionEnd(r) + 4 + 8 + 4 + 4 + 4 + 8 + 4 + 4; }
int32_t readInt(const std::string& r, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(r[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}
void writeInt(std::string& r, size_t at, int64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) r[at + i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
}

VerifierLimits gameLimits() {
    VerifierLimits limits;
    limits.binary = NUBO_GAME_BINARY;
#if defined(__SANITIZE_ADDRESS__)
    limits.memoryBytes = static_cast<size_t>(-1);  // the sanitizer's shadow memory is no game's
#endif
    return limits;
}

class ReplayVerifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One won level, played by the game's own bot.
        const std::string command = std::string("env -u NUBO_DATA_DIR NUBO_GATEWAY=http://127.0.0.1:9 ") + NUBO_GAME_BINARY +
                                    " --headless --now 1700000000 --autoplay --level 2 --data-dir " + dir().file("data") +
                                    " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        replay() = slurp(dir().file("data/replays/best-normal-2.nrp"));
        ASSERT_FALSE(replay().empty());
    }
    static testsupport::TempDir& dir() {
        static testsupport::TempDir d;
        return d;
    }
    static std::string& replay() {
        static std::string r;
        return r;
    }
    // A stand-in for the game: a shell script doing `body`.
    std::string standIn(const std::string& body) {
        const std::string path = scripts.file("game-" + std::to_string(++made) + ".sh");
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    testsupport::TempDir scripts;
    int made = 0;
};

TEST_F(ReplayVerifierTest, ARunThatPlaysAsRecordedGivesItsScore) {
    ReplayVerifier verifier(gameLimits());
    const Verdict v = verifier.verify(replay());
    ASSERT_EQ(v.outcome, Verdict::Outcome::verified) << v.reason;
    EXPECT_EQ(v.score, readInt(replay(), finalScoreAt(replay())));
    EXPECT_GT(v.score, 0);
}

TEST_F(ReplayVerifierTest, AClaimTheRunDidNotMakeAndAnotherDaysDealAreRefusedWithTheFrame) {
    ReplayVerifier verifier(gameLimits());
    std::string more = replay();
    writeInt(more, finalScoreAt(more), readInt(more, finalScoreAt(more)) + 1000, 4);
    Verdict v = verifier.verify(more);
    EXPECT_EQ(v.outcome, Verdict::Outcome::refused);
    EXPECT_NE(v.reason.find("where the recording claims"), std::string::npos) << v.reason;

    std::string daily = replay();
    daily[9] = 2;  // the daily challenge's mode byte
    writeInt(daily, versionEnd(daily) + 4 + 8 + 4 + 4 + 4, 19675, 8);  // a day whose deal is another
    v = verifier.verify(daily);
    EXPECT_EQ(v.outcome, Verdict::Outcome::refused);
    EXPECT_NE(v.reason.find("not the daily deal of day 19675"), std::string::npos) << v.reason;

    v = verifier.verify("not a replay at all");
    EXPECT_EQ(v.outcome, Verdict::Outcome::refused);
    EXPECT_NE(v.reason.find("not a replay"), std::string::npos) << v.reason;
}

TEST_F(ReplayVerifierTest, ATenMegabyteFileIsRefusedBeforeAnythingRuns) {
    VerifierLimits limits = gameLimits();
    limits.binary = standIn("echo score 1");
    ReplayVerifier verifier(limits);
    const Verdict v = verifier.verify(std::string(10u << 20, 'x'));
    EXPECT_EQ(v.outcome, Verdict::Outcome::refused);
    EXPECT_NE(v.reason.find("larger than"), std::string::npos) << v.reason;
}

TEST_F(ReplayVerifierTest, ACheckThatSpinsOrOutlivesItsTimeIsStoppedByItsLimits) {
    VerifierLimits limits = gameLimits();
    limits.cpuSeconds = 1;
    limits.binary = standIn("while :; do :; done");
    const auto start = std::chrono::steady_clock::now();
    Verdict v = ReplayVerifier(limits).verify(replay());
    EXPECT_EQ(v.outcome, Verdict::Outcome::limit);
    EXPECT_NE(v.reason.find("CPU"), std::string::npos) << v.reason;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    limits.wallSeconds = 0.5;
    limits.binary = standIn("exec sleep 30");
    v = ReplayVerifier(limits).verify(replay());
    EXPECT_EQ(v.outcome, Verdict::Outcome::limit);
    EXPECT_NE(v.reason.find("longer than"), std::string::npos) << v.reason;

    // An allocation without bound meets the address-space limit and the check fails.
    limits.wallSeconds = 20;
    limits.memoryBytes = 64u << 20;
    limits.binary = standIn("exec awk 'BEGIN { s = \"x\"; while (1) s = s s }'");
    v = ReplayVerifier(limits).verify(replay());
    EXPECT_NE(v.outcome, Verdict::Outcome::verified);
    EXPECT_FALSE(v.reason.empty());
}

TEST_F(ReplayVerifierTest, TheCheckSeesNothingOfTheGatewaysEnvironmentOrFolders) {
    VerifierLimits limits = gameLimits();
    ::setenv("NUBO_TEST_SECRET", "kept-here", 1);
    limits.binary = standIn("[ -z \"$NUBO_TEST_SECRET\" ] || exit 3; [ \"$(pwd)\" = \"$HOME\" ] || exit 4; "
                            "case \"$3\" in \"$HOME\"/*) ;; *) exit 5;; esac; [ \"$(ls /proc/self/fd | wc -l)\" -le 6 ] || exit 6; echo score 7");
    const Verdict v = ReplayVerifier(limits).verify(replay());
    ::unsetenv("NUBO_TEST_SECRET");
    ASSERT_EQ(v.outcome, Verdict::Outcome::verified) << v.reason;
    EXPECT_EQ(v.score, 7);
}

TEST_F(ReplayVerifierTest, AtMostTheQueuedChecksWaitAndEachIsAnsweredOnce) {
    VerifierLimits limits = gameLimits();
    limits.workers = 1;
    limits.maxQueued = 1;
    limits.binary = standIn("sleep 0.5; echo score 1");
    ReplayVerifier verifier(limits);
    std::mutex m;
    std::condition_variable cv;
    int answered = 0;
    auto done = [&](const Verdict& v) {
        EXPECT_EQ(v.outcome, Verdict::Outcome::verified);
        std::lock_guard lock(m);
        ++answered;
        cv.notify_all();
    };
    ASSERT_TRUE(verifier.submit(replay(), done));
    // The first may already be running: then one more waits; past that the queue refuses.
    int accepted = 1;
    while (accepted < 3 && verifier.submit(replay(), done)) ++accepted;
    EXPECT_LE(accepted, 2);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return answered == accepted; }));
}

}  // namespace
