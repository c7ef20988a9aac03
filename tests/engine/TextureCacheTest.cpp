// Pictures from disk: PNG and JPEG decoding, the cache's sharing, asynchronous loads that always
// complete on the main thread, and shutdown with loads still in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/TextureCache.h"
#include "support/LogCapture.h"
#include "support/RenderFixture.h"

using namespace engine;
using testsupport::colorNear;

namespace {

// Fixture for tests that write pictures into a temporary directory and load them through the
// shared cache.
class TextureCacheTest : public testsupport::RenderFixture {
protected:
    // This is the process-wide instance, so the checks on its texture count need it to be empty
    // when a test starts.
    TextureCache& cache = TextureCache::getInstance();

    void writeBytes(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line-break bytes as given, which matters for the PNG signature.
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
    // Steps frames until every asynchronous request has completed; the worker is a real thread, so
    // this waits (bounded) for it between frames.
    bool settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The frame comes before the check because completions are delivered by stepping, not
            // by the worker. The short sleep leaves the worker time to run.
            step();
            if (cache.getPendingCount() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Timed out with loads still pending; callers assert on the result, so the test fails
        // instead of hanging.
        return false;
    }
};

}  // namespace

TEST_F(TextureCacheTest, DecodesPngAndJpegAtOnePixelPerPoint) {
    testsupport::writeQuadrants(dir.file("q.png"), 8, 6, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                {255, 255, 255, 128});
    testsupport::writePicture(dir.file("photo.jpg"), 20, 10, {200, 40, 40, 255});

    Texture2D* png = cache.addImage("q.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->getContentSize(), Size(8, 6));
    EXPECT_EQ(png->getPixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(png->getPixel(7, 0), Color4B(0, 255, 0, 255));
    EXPECT_EQ(png->getPixel(0, 5), Color4B(0, 0, 255, 255));
    // PNG is lossless, so colours match exactly, and the white is not darkened by its alpha of
    // 128.
    EXPECT_EQ(png->getPixel(7, 5), Color4B(255, 255, 255, 128));

    Texture2D* jpg = cache.addImage("photo.jpg");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->getContentSize(), Size(20, 10));
    // JPEG is lossy, so even a flat colour needs some tolerance.
    EXPECT_TRUE(colorNear(jpg->getPixel(10, 5), {200, 40, 40, 255}, 8));

    EXPECT_EQ(cache.addImage("q.png"), png) << "a picture is decoded once and shared";
    EXPECT_EQ(cache.getTextureForKey("q.png"), png);
}

TEST_F(TextureCacheTest, MissingAndCorruptPicturesLogAndGiveNothing) {
    // The eight signature bytes are right and the rest is not, so recognising the format is not
    // enough to succeed.
    writeBytes("broken.png", "\x89PNG\r\n\x1a\nnot really");
    writeBytes("empty.jpg", "");
    testsupport::LogCapture logs;
    EXPECT_EQ(cache.addImage("nowhere.png"), nullptr);
    EXPECT_EQ(cache.addImage("broken.png"), nullptr);
    EXPECT_EQ(cache.addImage("empty.jpg"), nullptr);
    EXPECT_TRUE(logs.contains("nowhere.png"));
    EXPECT_TRUE(logs.contains("broken.png"));
    EXPECT_TRUE(logs.contains("empty.jpg"));
    // Failures must not leave entries behind in the cache.
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteLaterOnTheMainThreadOnceEach) {
    // The widths run from 4 to 9, so the delivered size tells which picture arrived.
    for (int i = 0; i < 6; ++i) testsupport::writePicture(dir.file("p" + std::to_string(i) + ".png"), 4 + i, 4, {9, 9, 9, 255});
    writeBytes("bad.png", "garbage");
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> done;
    std::vector<Size> sizes;
    auto request = [&](const std::string& name) {
        // The name is captured by value because the callback runs after request() has returned.
        // The vectors are captured by reference and outlive settle().
        cache.addImageAsync(name, [&, name](Texture2D* t) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ASSERT_NE(t, nullptr) << "failures complete with an empty texture, never nullptr";
            done.push_back(name);
            sizes.push_back(t->getContentSize());
        });
    };
    testsupport::LogCapture logs;
    for (int i = 0; i < 6; ++i) request("p" + std::to_string(i) + ".png");
    request("p2.png");  // shares the decode in flight
    request("missing.png");
    request("bad.png");
    EXPECT_TRUE(done.empty()) << "nothing completes inside the request";

    ASSERT_TRUE(settle());
    // Six pictures, one repeat and two failures: each request gets its own callback, even when it
    // shares a decode.
    ASSERT_EQ(done.size(), 9u);
    for (size_t i = 0; i < done.size(); ++i) {
        if (done[i] == "missing.png" || done[i] == "bad.png") {
            EXPECT_EQ(sizes[i], Size(0, 0));
        } else {
            // The digit in the name gives the expected width: "p2.png" yields 2, hence 6 x 4.
            // Looking it up by name leaves the order of completion free.
            int n = done[i][1] - '0';
            EXPECT_EQ(sizes[i], Size(4 + n, 4)) << done[i];
        }
    }
    EXPECT_TRUE(logs.contains("missing.png"));
    EXPECT_TRUE(logs.contains("bad.png"));
    // The repeat shares an entry and the two failures add none.
    EXPECT_EQ(cache.getTextureCount(), 6u);

    // Already cached: still delivered from a later frame.
    done.clear();
    request("p0.png");
    EXPECT_TRUE(done.empty());
    step();
    EXPECT_EQ(done, std::vector<std::string>{"p0.png"});
}

TEST_F(TextureCacheTest, FinishingTheDecodesAtAFrameBoundaryCompletesEveryLoadOnTheNextFrame) {
    // Three rounds: whatever the worker's speed, loads asked for on one frame all complete on the next.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> done;
        for (int i = 0; i < 5; ++i) {
            // The round is part of the name, so later rounds have to decode again and cannot be
            // served from the cache.
            std::string name = "r" + std::to_string(round) + "-" + std::to_string(i) + ".png";
            testsupport::writePicture(dir.file(name), 16 + i, 8, {30, 60, 90, 255});
            cache.addImageAsync(name, [&done, name](Texture2D* t) {
                if (t && !t->isEmpty()) done.push_back(name);
            });
        }
        // Waits for the worker to finish, so the single step below is enough to deliver all five,
        // with no need for settle().
        cache.finishDecodes();
        step();
        EXPECT_EQ(done.size(), 5u) << "round " << round;
        EXPECT_EQ(cache.getPendingCount(), 0u);
    }
    cache.finishDecodes();  // nothing asked for: returns at once
}

TEST_F(TextureCacheTest, ResetWithLoadsInFlightJoinsTheWorkerAndCallsNothing) {
    // Twenty larger pictures make it likely that some are still queued or decoding when reset() is
    // called.
    for (int i = 0; i < 20; ++i) testsupport::writePicture(dir.file("big" + std::to_string(i) + ".png"), 256, 256, {1, 2, 3, 255});
    int called = 0;
    for (int i = 0; i < 20; ++i) {
        cache.addImageAsync("big" + std::to_string(i) + ".png", [&](Texture2D*) { ++called; });
    }
    cache.reset();
    // Gives a leftover completion three frames in which to show up.
    step(3);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(cache.getPendingCount(), 0u);

    // The cache still works after a reset.
    cache.addImageAsync("big0.png", [&](Texture2D* t) { called += t->isEmpty() ? 100 : 1; });
    ASSERT_TRUE(settle());
    EXPECT_EQ(called, 1);
}

// Uses no fixture and so has no frames to step; the main-thread queue is run by hand instead.
TEST(TextureCacheOwnTest, DestroyingACacheWithWorkQueuedIsSafe) {
    testsupport::TempDir dir;
    testsupport::writePicture(dir.file("a.png"), 64, 64, {1, 2, 3, 255});
    int called = 0;
    {
        TextureCache own;
        // All ten requests name one file, by its full path, and the cache is destroyed at the end
        // of this block without waiting for them.
        for (int i = 0; i < 10; ++i) own.addImageAsync(dir.file("a.png"), [&](Texture2D*) { ++called; });
    }
    // Runs whatever the worker may have posted before the cache went away; none of it may reach
    // the callbacks.
    MainThreadQueue::getInstance().runPending();
    // The queue is shared by the whole process, so it is emptied for the tests that follow.
    MainThreadQueue::getInstance().clear();
    EXPECT_EQ(called, 0);
}
