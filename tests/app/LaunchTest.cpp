/*
 * Starts the whole application through GameApp and follows it from the splash to the home scene,
 * into the background and back, and through a save that fails. The tests call launch first, which
 * steps one frame and hands back the loading scene. Those that follow the splash then finish the
 * texture decodes and step frames, because finished pictures wait in the main thread queue until a
 * frame takes them in. Time passes only by stepping, so the frame counts are exact.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/RecordingAudioBackend.h"
#include "engine/MainThreadQueue.h"
#include "engine/MessageBox.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "app/GameApp.h"
#include "shell/HomeScene.h"
#include "shell/LoadingScene.h"
#include "store/UserData.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ShellFixture.h"

using nubo::GameApp;
using nubo::LoadingScene;

namespace {

class LaunchTest : public testsupport::ShellFixture {
protected:
    // The decodes run on the texture worker: finish them, so that the splash's own clock decides
    // when it ends.
    static bool waitForDecodes() {
        engine::TextureCache::getInstance().finishDecodes();
        // One entry is expected for each of the twelve pictures the splash counts. It is a lower
        // bound, so other queued work does no harm.
        return engine::MainThreadQueue::getInstance().pendingCount() >= 12;
    }

    // Uses EXPECT because the ASSERT macros need a function that returns void. A failure therefore
    // does not stop the test here, and callers that use the result check it for null themselves.
    LoadingScene* launch() {
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        step();  // the loading scene is on stage and asks for its textures
        auto* loading = dynamic_cast<LoadingScene*>(director.getRunningScene());
        EXPECT_NE(loading, nullptr);
        return loading;
    }

    // As a member of the derived class the app is destroyed before the fixture's base part.
    GameApp app;
};

}  // namespace

// The width is 640 times the screen's width over its height: 1920 / 1080 * 640 = 1137.78 and 2400
// / 1080 * 640 = 1422.22. A screen already 640 high keeps its own width, 1136.
TEST(GameAppTest, DesignAreaIs640HighWithTheScreensAspect) {
    EXPECT_NEAR(GameApp::designSizeFor({1920, 1080}).width, 1137.78f, 0.01f);
    EXPECT_NEAR(GameApp::designSizeFor({2400, 1080}).width, 1422.22f, 0.01f);
    EXPECT_FLOAT_EQ(GameApp::designSizeFor({2400, 1080}).height, 640);
    EXPECT_FLOAT_EQ(GameApp::designSizeFor({1136, 640}).width, 1136);
}

TEST_F(LaunchTest, SplashHoldsThreeSecondsThenTheHomeSceneTakesOver) {
    // Made before the launch so that it is already listening while the pictures load.
    testsupport::LogCapture log;
    LoadingScene* loading = launch();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isStarted());
    EXPECT_EQ(loading->getTotalCount(), 12);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (std::vector<std::string>{"iphone-hd", "Sound"}));
    ASSERT_TRUE(waitForDecodes());
    step(30);
    EXPECT_EQ(loading->getLoadedCount(), 12);
    EXPECT_TRUE(log.contains("loaded = 12"));
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("menu-play.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("quit_qc.png"), nullptr);
    testsupport::GameFixture::shot("loading");

    // 180 frames of 1/60 s make the 3 seconds; the next frame starts the home scene, which runs from
    // the frame after.
    step(150);
    EXPECT_EQ(director.getRunningScene(), loading);
    // Frame 181 after the launch only marks the splash as done; the running scene changes on frame
    // 182.
    step();
    EXPECT_TRUE(loading->isDone());
    EXPECT_EQ(director.getRunningScene(), loading);
    step();
    EXPECT_NE(dynamic_cast<nubo::HomeScene*>(director.getRunningScene()), nullptr);
    // Null when the engine is not using the recording backend, hence the check before it is read.
    auto* recording = engine::AudioEngine::getInstance().getRecording();
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->requestsOf(engine::AudioRequest::Kind::PreloadEffect).size(), 8u);
}

TEST_F(LaunchTest, APictureThatCannotLoadDoesNotHoldTheSplash) {
    // A resource root like the game's, without "map/3.jpg".
    testsupport::TempDir root;
    namespace fs = std::filesystem;
    const fs::path real(testsupport::resourcesDir());
    // The map folder is made for real, not linked, so that one picture can be left out of it.
    fs::create_directories(root.file("iphone-hd/map"));
    fs::create_directory_symlink(real / "Sound", root.file("Sound"));
    for (const auto& entry : fs::directory_iterator(real / "iphone-hd")) {
        // A link to the whole folder would bring 3.jpg back, and the name is already taken by the
        // folder made above.
        if (entry.path().filename() == "map") continue;
        fs::create_symlink(entry.path(), root.file("iphone-hd/" + entry.path().filename().string()));
    }
    for (const auto& entry : fs::directory_iterator(real / "iphone-hd/map")) {
        if (entry.path().filename() == "3.jpg") continue;
        fs::create_symlink(entry.path(), root.file("iphone-hd/map/" + entry.path().filename().string()));
    }
    // Has to come before the launch, which is when the pictures are asked for.
    engine::FileUtils::getInstance().setResourceRoot(root.path());

    engine::RefPtr<LoadingScene> loading = launch();  // kept to be read once it has left
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(waitForDecodes());
    // The home scene is due 182 frames after the launch, as the test above counts them, so this
    // leaves one to spare.
    step(183);
    // The missing picture is counted too; otherwise the count would stop at 11.
    EXPECT_EQ(loading->getLoadedCount(), 12);
    EXPECT_NE(dynamic_cast<nubo::HomeScene*>(director.getRunningScene()), nullptr);
}

TEST_F(LaunchTest, BackgroundStopsTheFramesAndPausesTheMusic) {
    launch();
    auto& audio = engine::AudioEngine::getInstance();
    // The music must be playing first, or its silence in the background would prove nothing.
    audio.playBackgroundMusic("sound/music-background.mp3", true);
    app.onEnterBackground();
    EXPECT_FALSE(director.isAnimating());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    app.onEnterForeground();
    EXPECT_TRUE(director.isAnimating());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

// A save that fails mid-game is told once, in the message box, with the reason.
TEST_F(LaunchTest, AFailedSaveTellsThePlayerOnceWithTheReason) {
    std::vector<std::pair<std::string, std::string>> boxes;
    // Set before the launch so that a box shown while starting is caught as well; the check after
    // the launch expects none.
    engine::MessageBox::setPresenter(
        [&](const std::string& title, const std::string& text) { boxes.emplace_back(title, text); });
    launch();
    ASSERT_TRUE(boxes.empty());
    {
        // Files may grow to 16 bytes only while this object lives. The end of the block lifts the
        // limit, which lets the last save succeed.
        testsupport::FileSizeLimit full(16);
        UserData::setLive(3);
        EXPECT_FALSE(UserData::save());
        EXPECT_FALSE(UserData::save());
    }
    // The presenter holds a reference to the local list, so it must be gone before the list is.
    engine::MessageBox::setPresenter(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Saved progress");
    EXPECT_NE(boxes[0].second.find("cannot be saved (File too large)"), std::string::npos) << boxes[0].second;
    EXPECT_TRUE(UserData::save()) << "room again: the next save goes through";
}
