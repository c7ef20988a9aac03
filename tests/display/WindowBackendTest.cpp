// The window backend on a real (virtual) display: it opens, draws the engine's sample scene the same
// as the headless backend, reads its pixels back, turns the mouse into touches and keys into key codes,
// sends the game to the background on focus loss, and remembers the fullscreen choice.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Touch.h"
#include "support/EngineFixture.h"
#include "support/EngineSample.h"
#include "support/RenderFixture.h"
#include "support/TempDir.h"

using namespace engine;

// Each test opens the window itself instead of in SetUp, because the steps before opening differ:
// one builds its sample first, another sets its own title, size and settings path.
class WindowBackendTest : public testsupport::EngineFixture {
protected:
    void openWindow() {
        // This must come before open, since the backend keeps window-settings.txt under this path.
        // A fresh temporary folder means no fullscreen choice or window size from an earlier run
        // changes the result.
        FileUtils::getInstance().setWritablePath(dir.file("data"));
        backend = Backend::create(BackendKind::Sdl);
        ASSERT_TRUE(backend);
        BackendOptions options;
        options.title = "NuboConnect display test";
        options.vsync = false;
        ASSERT_TRUE(backend->open(options)) << "no display? run under tools/run-display-tests.sh";
    }
    // This only queues the event; the backend sees it at its next pollEvents. SDL copies the event
    // into its queue, so the local variable may go out of scope.
    static void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // The order matters: the engine fixture is torn down while the backend still exists, and the
    // file paths are reset last, so they still hold while the backend shuts down.
    void TearDown() override {
        EngineFixture::TearDown();
        backend.reset();
        FileUtils::getInstance().reset();
    }
    // Declared before the backend so that it is destroyed after it, and the folder outlives
    // whatever still uses it.
    testsupport::TempDir dir;
    std::unique_ptr<Backend> backend;
};

TEST_F(WindowBackendTest, OpensAWindowAndDrawsTheSampleSceneLikeHeadless) {
    testsupport::EngineSample sample(dir.file("sample"));
    openWindow();
    Size frameSize = backend->getFrameSize();
    EXPECT_GT(frameSize.width, 0);
    EXPECT_GT(frameSize.height, 0);

    director.runWithScene(sample.buildScene());
    for (int i = 0; i < 30; ++i) {
        backend->pollEvents(nullptr);
        step();
        backend->drawFrame();
        // The last of the 30 frames is not presented yet, because a back buffer's contents are not
        // guaranteed after a swap. captureFrame reads it first, and present follows after the
        // checks.
        if (i < 29) backend->present();
    }
    RefPtr<Texture2D> frame = backend->captureFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getContentSize(), backend->getFrameSize());
    // The picture goes under the working directory, not the temporary folder, so it can be looked
    // at after the run.
    std::string folder = std::filesystem::current_path().string() + "/screenshots/";
    std::filesystem::create_directories(folder);
    frame->saveToFile(folder + "engine-sample-window.png");
    for (const auto& failure : sample.check(*frame)) ADD_FAILURE() << failure;
    backend->present();

    // The same frame drawn by the headless backend: nearly every pixel alike (text edges and the
    // GPU's filtering may differ by a little).
    auto headless = Backend::create(BackendKind::Headless);
    BackendOptions same;
    // Both frames need the same size, as the loop below compares them pixel by pixel with one pair
    // of indexes.
    same.frameSize = frame->getContentSize();
    ASSERT_TRUE(headless->open(same));
    // There is no step() before this draw, so the scene is in the same state as in the window's
    // last frame.
    headless->drawFrame();
    RefPtr<Texture2D> offscreen = headless->captureFrame();
    ASSERT_TRUE(offscreen);
    int differ = 0;
    for (int y = 0; y < frame->getPixelsHigh(); ++y) {
        for (int x = 0; x < frame->getPixelsWide(); ++x) {
            // The comparison adds 1 for each pixel whose colours are not near enough, with 24
            // passed as the allowed difference.
            differ += !testsupport::colorNear(frame->getPixel(x, y), offscreen->getPixel(x, y), 24);
        }
    }
    double share = static_cast<double>(differ) / (frame->getPixelsWide() * frame->getPixelsHigh());
    std::printf("window and headless frames differ in %d pixels (%.3f %%)\n", differ, share * 100);
    // At 1136 x 640 there are 727040 pixels, so at most 3635 of them may differ.
    EXPECT_LT(share, 0.005);
    headless.reset();
}

TEST_F(WindowBackendTest, MouseButtonAndDragArriveAsTouchZeroInDesignPoints) {
    openWindow();
    Scene* scene = runNewScene();
    std::vector<std::string> seen;
    auto listener = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, which is what lets this listener receive the later move and
    // end.
    listener->onTouchBegan = [&](Touch* t) {
        seen.push_back("began " + std::to_string(t->getId()));
        return true;
    };
    listener->onTouchMoved = [&](Touch*) { seen.push_back("moved"); };
    listener->onTouchEnded = [&](Touch* t) {
        Vec2 p = t->getLocation();
        // Rounding to whole points keeps small floating-point errors of the conversion out of the
        // text comparison.
        seen.push_back("ended " + std::to_string(static_cast<int>(std::lround(p.x))) + " " +
                       std::to_string(static_cast<int>(std::lround(p.y))));
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);

    // Synthetic mouse events, as SDL would queue them for a click and drag at window point (100, 40).
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 40;
    SDL_PushEvent(&e);
    // The event is a union, so it is cleared before the motion fields are filled; otherwise bytes
    // of the button event would show through.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 110;
    e.motion.y = 40;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 110;
    e.button.y = 40;
    SDL_PushEvent(&e);
    // One poll handles all three queued events, and the touches reach the listener during it,
    // without a step(). The size is asserted first because the checks below index into the list.
    backend->pollEvents(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "began 0");
    EXPECT_EQ(seen[1], "moved");
    // Window point (110, 40) from the top left of a 1136 x 640 window is design (110, 600).
    EXPECT_EQ(seen[2], "ended 110 600");
}

TEST_F(WindowBackendTest, KeysFocusAndFullscreen) {
    openWindow();
    Scene* scene = runNewScene();
    std::vector<KeyCode> released;
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k) { released.push_back(k); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    std::string typed;
    auto text = EventListenerTextInput::create();
    text->onText = [&](const std::string& t) { typed += t; };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(text, scene);

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    // Return gets only a key-up: the listener records releases, so that alone is enough for Enter
    // to appear after Back.
    pushKey(SDL_KEYUP, SDLK_RETURN);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text field is a fixed array inside the event, so the copy is bounded and terminated. The
    // UTF-8 text takes 6 bytes plus the terminator, as one letter needs three.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Việt");
    SDL_PushEvent(&e);

    struct Listener : BackendListener {
        int background = 0, foreground = 0;
        void onEnterBackground() override { ++background; }
        void onEnterForeground() override { ++foreground; }
    } listener;
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // The first event was copied when pushed, so the same variable can be changed and queued
    // again.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    // A true result means the game goes on. This single poll delivers the keys, the text and both
    // focus changes queued above.
    EXPECT_TRUE(backend->pollEvents(&listener));
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Enter}));
    EXPECT_EQ(typed, "Việt");
    EXPECT_EQ(listener.background, 1);
    EXPECT_EQ(listener.foreground, 1);

    // F11 and Alt+Enter each toggle fullscreen, and the choice is written down for the next start.
    const std::string settings = FileUtils::getInstance().getWritablePath() + "window-settings.txt";
    pushKey(SDL_KEYDOWN, SDLK_F11);
    backend->pollEvents(nullptr);
    // rfind with start 0 returns 0 exactly when the text begins with this prefix. The numbers
    // after "window=" are left out because they depend on the display.
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(settings).rfind("fullscreen=1\nwindow=", 0), 0u);
    // The same key without Alt was an ordinary Enter above; the modifier makes it a toggle.
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    backend->pollEvents(nullptr);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(settings).rfind("fullscreen=0\nwindow=", 0), 0u);
    EXPECT_EQ(released.size(), 2u) << "the toggles are not game keys";

    // The options popup's switch goes through the view; the view follows the keys' toggles too.
    GLView* view = Director::getInstance().getOpenGLView();
    EXPECT_FALSE(view->isFullscreen());
    view->setFullscreen(true);
    EXPECT_TRUE(view->isFullscreen());
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(settings).rfind("fullscreen=1\nwindow=", 0), 0u);
    // Taken while fullscreen, to be compared with the size after F11 has left it.
    const Size display = backend->getFrameSize();
    pushKey(SDL_KEYDOWN, SDLK_F11);
    backend->pollEvents(nullptr);
    EXPECT_FALSE(view->isFullscreen()) << "F11 left fullscreen, and the view knows";
    EXPECT_FALSE(backend->getFrameSize() == display) << "the window is back to its own size";

    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(backend->pollEvents(nullptr)) << "closing the window ends the game";
}

TEST_F(WindowBackendTest, TheWindowsTitleClassIconSizeAndPlaceAreTheGamesAndKept) {
    FileUtils::getInstance().setWritablePath(dir.file("data"));
    // With a settings path set, the window file belongs there and no longer in the writable path;
    // both places are checked below.
    FileUtils::getInstance().setSettingsPath(dir.file("settings"));
    auto open = [&] {
        backend = Backend::create(BackendKind::Sdl);
        BackendOptions options;
        options.title = "Nubo Connect";
        options.windowClass = "org.nuboconnect.NuboConnect";
        options.iconFile = testsupport::resourcesDir() + "/iphone-hd/window-icon.png";
        // Deliberately unlike the 700 x 420 set later: the second start passes 800 x 450 again, so
        // finding 700 x 420 then proves that the kept size wins over the options.
        options.frameSize = {800, 450};
        options.vsync = false;
        return backend->open(options);
    };
    ASSERT_TRUE(open()) << "no display? run under tools/run-display-tests.sh";
    // The backend's window: the newest one alive.
    auto newest = [] {
        SDL_Window* found = nullptr;
        // SDL numbers windows upwards, so the last id that still names a window belongs to the
        // newest one.
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
        return found;
    };
    SDL_Window* window = newest();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Nubo Connect");
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "org.nuboconnect.NuboConnect") << "what SDL's X11 driver names the class by";
    SDL_SetWindowSize(window, 700, 420);
    SDL_SetWindowPosition(window, 120, 90);
    // Moving and resizing go through the X server and come back as events, so several polls give
    // the backend time to take them in.
    for (int i = 0; i < 20; ++i) backend->pollEvents(nullptr);
    int x = 0, y = 0;
    // The place is read back rather than assumed to be 120, 90, since the window system may shift
    // it. This has to happen before the backend, and the window with it, is gone.
    SDL_GetWindowPosition(window, &x, &y);
    backend.reset();  // the game ends
    const std::string kept = FileUtils::getInstance().getStringFromFile(dir.file("settings/window-settings.txt"));
    EXPECT_EQ(kept, "fullscreen=0\nwindow=" + std::to_string(x) + " " + std::to_string(y) + " 700 420\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/window-settings.txt"))) << "settings are not data";

    ASSERT_TRUE(open());
    // The old pointer died with the first backend, so the window is looked up again.
    window = newest();
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 420) << "the next start opens the window where it was left";
}
