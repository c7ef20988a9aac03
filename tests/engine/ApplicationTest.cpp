// The application's frame loop on the headless backend: launch, fixed frame time, the after-frame
// hook and screenshots, the background stop, ending by the game or by the frame limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LayerColor.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Counts the lifecycle callbacks and puts up a scene with one coloured square, so a test can tell
// from the numbers and the pixels what the loop did.
class ProbeApp : public Application {
public:
    // Returned only after the scene is already running, so a false value tests a launch that fails
    // late; run then answers 1.
    bool launchResult = true;
    int launched = 0, background = 0, foreground = 0;
    bool applicationDidFinishLaunching() override {
        ++launched;
        auto& director = Director::getInstance();
        // Read before the design size is set, to show that run has given the view its frame by the
        // time launch is called.
        frameSizeAtLaunch = director.getOpenGLView()->getFrameSize();
        // Half of 1136 x 640 in both directions, so ShowAll scales by exactly 2 and leaves no
        // bars.
        director.getOpenGLView()->setDesignResolutionSize(568, 320, ResolutionPolicy::ShowAll);
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({0, 128, 255, 255}, 100, 100));
        director.runWithScene(scene);
        return launchResult;
    }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    Size frameSizeAtLaunch;
};

class ApplicationTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance().setWritablePath(dir.file("data"));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // FileUtils is shared by the whole process; without the reset, later tests would keep
        // writing to this test's folder.
        FileUtils::getInstance().reset();
    }
    // A limit of 0 means no limit. The fixed step makes the director's time depend on the frame
    // number alone, not on the speed of the machine.
    AppConfig headless(uint64_t frames) {
        AppConfig c;
        c.backend = BackendKind::Headless;
        c.maxFrames = frames;
        c.fixedDt = 0.02f;
        return c;
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(ApplicationTest, HeadlessRunsFixedFramesAndTheHookSeesEachDrawnFrame) {
    ProbeApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    AppConfig config = headless(10);
    std::vector<uint64_t> seen;
    Color4B inside, outside;
    double timeAtFrame5 = 0;
    config.afterFrame = [&](uint64_t frame) {
        seen.push_back(frame);
        // A failed ASSERT in here returns from the lambda only; the run goes on and the checks
        // after it still execute.
        if (frame == 5) {
            EXPECT_NE(AudioEngine::getInstance().getRecording(), nullptr) << "headless runs record sound, play none";
            timeAtFrame5 = Director::getInstance().getTotalTime();
            // Design 568 x 320 shown on 1136 x 640 pixels: scale 2; the 100-point square covers 200 pixels.
            RefPtr<Texture2D> shot = app.captureFrame();
            ASSERT_TRUE(shot);
            // Image rows count from the top and the square sits at the bottom left, so 639 - 150 =
            // 489 is 150 pixels up. Column 150 lies inside the 200-pixel square, column 250 beside
            // it.
            inside = shot->getPixel(150, 639 - 150);
            outside = shot->getPixel(250, 639 - 150);
            EXPECT_TRUE(app.saveScreenshot(dir.file("frame5.png")));
        }
    };
    EXPECT_EQ(app.run(config), 0);
    EXPECT_EQ(app.launched, 1);
    EXPECT_EQ(app.frameSizeAtLaunch, Size(1136, 640)) << "the view knows the frame before launch";
    // Frames are numbered from 1, so ten frames end with number 10.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.back(), 10u);
    EXPECT_NEAR(timeAtFrame5, 5 * 0.02, 1e-6);
    EXPECT_EQ(inside, Color4B(0, 128, 255, 255));
    EXPECT_EQ(outside, Color4B(0, 0, 0, 255));
    EXPECT_TRUE(std::filesystem::exists(dir.file("frame5.png")));
    EXPECT_EQ(app.getBackend(), nullptr) << "the backend closes when the run ends";
    EXPECT_EQ(Director::getInstance().getRunningScene(), nullptr) << "and the scenes are torn down";
}

TEST_F(ApplicationTest, TheBackgroundStopsTheDirectorButNotTheMainThreadQueue) {
    ProbeApp app;
    AppConfig config = headless(12);
    std::vector<uint64_t> stepped;
    config.afterFrame = [&](uint64_t frame) {
        // The director's own count, taken after each application frame: a repeated value means the
        // loop went round without stepping the director.
        stepped.push_back(Director::getInstance().getTotalFrames());
        if (frame == 3) {
            app.onEnterBackground();
            app.onEnterBackground();  // a second notice changes nothing
        }
        // Posted rather than called, so the return happens only if the queue still runs in the
        // background. Twelve loop frames less three unstepped ones leave the director at 9.
        if (frame == 6) MainThreadQueue::getInstance().post([&] { app.onEnterForeground(); });
    };
    EXPECT_EQ(app.run(config), 0);
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    // Frames 4 to 6 are not stepped; frame 7 runs the queued return first and steps again.
    EXPECT_EQ(stepped, (std::vector<uint64_t>{1, 2, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ApplicationTest, TheGameEndsTheLoopAndAFailedLaunchReturnsOne) {
    ProbeApp app;
    AppConfig config = headless(0);  // no limit: the game must end it
    config.afterFrame = [&](uint64_t frame) {
        // Asked for from the hook of frame 4, and no fifth frame follows; an ending by the game
        // returns 0, as the frame limit does.
        if (frame == 4) Director::getInstance().end();
    };
    EXPECT_EQ(app.run(config), 0);
    EXPECT_EQ(app.getFrameCount(), 4u);

    ProbeApp failing;
    failing.launchResult = false;
    int frames = 0;
    AppConfig once = headless(5);
    once.afterFrame = [&](uint64_t) { ++frames; };
    // The launch fails before the first frame, so the hook is not called once.
    EXPECT_EQ(failing.run(once), 1);
    EXPECT_EQ(frames, 0);
}

TEST_F(ApplicationTest, ContextAttributesAreKept) {
    GLContextAttrs attrs;
    attrs.stencilBits = 0;
    attrs.depthBits = 16;
    Application::setGLContextAttrs(attrs);
    EXPECT_EQ(Application::getGLContextAttrs().depthBits, 16);
    EXPECT_EQ(Application::getGLContextAttrs().stencilBits, 0);
    // The attributes are static and outlive this test, so the defaults go back in; the check after
    // it also pins the default of 8 stencil bits.
    Application::setGLContextAttrs(GLContextAttrs());
    EXPECT_EQ(Application::getGLContextAttrs().stencilBits, 8);
}
