// When the pushes' queue starts another run of batches, what each run takes, and that no push is left
// waiting without a run to take it.
#include "gateway/PushQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nubo::gateway::PendingPush;
using nubo::gateway::PushQueue;
using nubo::gateway::WriteOutcome;
using Added = PushQueue::Added;

namespace {

PendingPush pushOf(int n, std::vector<std::string>* told = nullptr, WriteOutcome* last = nullptr) {
    PendingPush p;
    p.name = "p" + std::to_string(n);
    p.score = n;
    p.done = [told, last, name = p.name](WriteOutcome o) {
        if (told) told->push_back(name);
        if (last) *last = o;
    };
    return p;
}

std::vector<std::string> names(const std::vector<PendingPush>& batch) {
    std::vector<std::string> out;
    for (const auto& p : batch) out.push_back(p.name);
    return out;
}

}  // namespace

TEST(PushQueueTest, AnotherRunStartsOnlyOnceEnoughWaitForEachRunOut) {
    // Up to 3 runs; another only when more than 4 wait for each run out.
    PushQueue q(3, 64, 4, 1000);
    int n = 0;
    auto add = [&] {
        PendingPush p = pushOf(++n);
        return q.add(p);
    };
    // Nothing is taken here, so every push stays waiting.
    EXPECT_EQ(add(), Added::startRun) << "a lone push goes at once";
    for (int waiting = 2; waiting <= 4; ++waiting) EXPECT_EQ(add(), Added::waiting) << waiting;
    EXPECT_EQ(add(), Added::startRun) << "5 waiting, more than 4 for the one run out";
    for (int waiting = 6; waiting <= 8; ++waiting) EXPECT_EQ(add(), Added::waiting) << waiting;
    EXPECT_EQ(add(), Added::startRun) << "9 waiting, more than 4 for each of the 2 runs out";
    for (int i = 0; i < 100; ++i) EXPECT_EQ(add(), Added::waiting) << "never more than 3 runs";
    EXPECT_EQ(q.runs(), 3u);
}

TEST(PushQueueTest, OnePerRunPerPushIsTheUnbatchedRule) {
    // With a threshold of one, every push waiting beyond the runs out starts another, up to the bound.
    PushQueue q(2, 64, 1, 1000);
    PendingPush a = pushOf(1), b = pushOf(2), c = pushOf(3);
    EXPECT_EQ(q.add(a), Added::startRun);
    EXPECT_EQ(q.add(b), Added::startRun);
    EXPECT_EQ(q.add(c), Added::waiting);
}

TEST(PushQueueTest, RunsTakeBatchesInArrivalOrderAndEndOnlyWhenNoneWait) {
    PushQueue q(1, 3, 16, 1000);
    for (int i = 1; i <= 5; ++i) {
        PendingPush p = pushOf(i);
        EXPECT_EQ(q.add(p), i == 1 ? Added::startRun : Added::waiting);
    }
    EXPECT_EQ(names(q.take()), (std::vector<std::string>{"p1", "p2", "p3"}));
    // A push coming while the batch is stored joins the next one; it starts no run.
    PendingPush late = pushOf(6);
    EXPECT_EQ(q.add(late), Added::waiting);
    EXPECT_TRUE(q.goOn());
    EXPECT_EQ(names(q.take()), (std::vector<std::string>{"p4", "p5", "p6"}));
    EXPECT_FALSE(q.goOn()) << "none wait: the run ends";
    EXPECT_EQ(q.runs(), 0u);
    PendingPush next = pushOf(7);
    EXPECT_EQ(q.add(next), Added::startRun) << "with no run out, the next push starts one";
    EXPECT_EQ(names(q.take()), (std::vector<std::string>{"p7"}));
    EXPECT_TRUE(q.take().empty()) << "a run finding none waiting ends";
    EXPECT_EQ(q.runs(), 0u);
}

TEST(PushQueueTest, PastTheBoundAPushIsLeftToTheCaller) {
    PushQueue q(1, 64, 16, 2);
    PendingPush a = pushOf(1), b = pushOf(2);
    std::vector<std::string> told;
    PendingPush c = pushOf(3, &told);
    EXPECT_EQ(q.add(a), Added::startRun);
    EXPECT_EQ(q.add(b), Added::waiting);
    EXPECT_EQ(q.add(c), Added::refused);
    ASSERT_TRUE(c.done) << "still the caller's, to be failed";
    c.done(WriteOutcome::failed);
    EXPECT_EQ(told, (std::vector<std::string>{"p3"}));
}

TEST(PushQueueTest, ARunThatCouldNotStartHandsBackThePushesOnlyWhenNoOtherIsOut) {
    PushQueue q(4, 64, 1, 1000);
    PendingPush a = pushOf(1), b = pushOf(2);
    ASSERT_EQ(q.add(a), Added::startRun);
    ASSERT_EQ(q.add(b), Added::startRun);
    EXPECT_TRUE(q.runNotStarted().empty()) << "the first run out still takes both";
    EXPECT_EQ(q.runs(), 1u);
    EXPECT_EQ(q.runNotStarted().size(), 2u) << "no run out: both handed back to be failed";
    EXPECT_EQ(q.runs(), 0u);
}
