// The window under a bare X server (no window manager), driven from outside with xdotool as a player
// would: F11 into fullscreen and back, and a real mouse click afterwards still lands on the tile
// under the pointer, because the picture and the mouse mapping follow the window's real size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/LayerColor.h"
#include "engine/Touch.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "NuboConnect fullscreen click test";
constexpr int kColumns = 8;
constexpr int kRows = 4;
constexpr float kTile = 100;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string out;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
    return out;
}

// The X server's own idea of the window: where it is and how big, whatever SDL believes.
std::optional<Geometry> windowGeometry() {
    std::string text = run(std::string("xdotool search --name '") + kTitle + "' getwindowgeometry --shell 2>/dev/null");
    Geometry g;
    int found = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const char* key, int& out) {
            if (line.rfind(key, 0) == 0) {
                out = std::stoi(line.substr(std::string(key).size()));
                ++found;
            }
        };
        value("X=", g.x);
        value("Y=", g.y);
        value("WIDTH=", g.width);
        value("HEIGHT=", g.height);
    }
    if (found != 4) return std::nullopt;
    return g;
}

class FullscreenClickTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (tools/install-deps.sh installs it)";
        FileUtils::getInstance().setWritablePath(dir.file("data"));
        backend = Backend::create(BackendKind::Sdl);
        ASSERT_TRUE(backend);
        BackendOptions options;
        options.title = kTitle;
        options.vsync = false;
        ASSERT_TRUE(backend->open(options)) << "no display? run under tools/run-display-tests.sh";
        buildTiles();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        backend.reset();
        FileUtils::getInstance().reset();
    }

    // A grid of coloured tiles; a touch ending on one records its index.
    void buildTiles() {
        Scene* scene = runNewScene();
        Size visible = director.getOpenGLView()->getVisibleSize();
        origin = {(visible.width - kColumns * kTile) / 2, (visible.height - kRows * kTile) / 2};
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto tile = LayerColor::create(Color4B(static_cast<uint8_t>(40 + 6 * i), 120, 200, 255), kTile - 8, kTile - 8);
            tile->setPosition(tileCorner(i) + Vec2(4, 4));
            scene->addChild(tile);
        }
        auto listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*) { return true; };
        listener->onTouchEnded = [this](Touch* t) { selected = tileAt(t->getLocation()); };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    }
    Vec2 tileCorner(int i) const { return origin + Vec2((i % kColumns) * kTile, (i / kColumns) * kTile); }
    int tileAt(const Vec2& p) const {
        int column = static_cast<int>(std::floor((p.x - origin.x) / kTile));
        int row = static_cast<int>(std::floor((p.y - origin.y) / kTile));
        if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
        return row * kColumns + column;
    }

    // Frames as the game runs them, until the condition holds; X is a separate process, so this waits
    // for its answers (bounded).
    bool frameUntil(const std::function<bool()>& done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            backend->pollEvents(nullptr);
            step();
            backend->drawFrame();
            backend->present();
            if (done()) return true;
            backend->waitForEvents(10);
        }
        return false;
    }
    // The window's real size agrees with what is drawn, and the drawing fills the design area.
    bool settled(bool fullscreen) {
        auto g = windowGeometry();
        Size frame = backend->getFrameSize();
        bool sizeAgrees = g && g->width == static_cast<int>(frame.width) && g->height == static_cast<int>(frame.height);
        SDL_Rect display{};
        SDL_GetDisplayBounds(0, &display);
        Size expected = fullscreen ? Size(static_cast<float>(display.w), static_cast<float>(display.h)) : Size(1136, 640);
        return sizeAgrees && frame == expected && director.getOpenGLView()->getFrameSize() == frame;
    }
    void pressF11() {
        auto g = windowGeometry();
        ASSERT_TRUE(g);
        // Keys go to the window under the pointer (a bare server has no one to give focus).
        run("xdotool mousemove " + std::to_string(g->x + g->width / 2) + " " + std::to_string(g->y + g->height / 2) +
            " key F11");
    }
    void clickTile(int i) {
        auto g = windowGeometry();
        ASSERT_TRUE(g);
        Vec2 pixel = director.getOpenGLView()->designToPixel(tileCorner(i) + Vec2(kTile / 2, kTile / 2));
        Size frame = backend->getFrameSize();
        int x = g->x + static_cast<int>(std::lround(pixel.x * g->width / frame.width));
        int y = g->y + static_cast<int>(std::lround(pixel.y * g->height / frame.height));
        selected = -2;
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        ASSERT_TRUE(frameUntil([&] { return selected != -2; })) << "the click never arrived";
    }

    testsupport::TempDir dir;
    std::unique_ptr<Backend> backend;
    Vec2 origin;
    int selected = -2;
};

}  // namespace

TEST_F(FullscreenClickTest, F11TwiceThenAClickSelectsTheTileUnderThePointer) {
    ASSERT_TRUE(frameUntil([&] { return settled(false); }));
    clickTile(9);
    EXPECT_EQ(selected, 9) << "before any toggle";

    pressF11();
    ASSERT_TRUE(frameUntil([&] { return settled(true); })) << "fullscreen: the window and the picture disagree";
    auto full = windowGeometry();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
    clickTile(30);
    EXPECT_EQ(selected, 30) << "in fullscreen";

    pressF11();
    ASSERT_TRUE(frameUntil([&] { return settled(false); })) << "back in the window: the window and the picture disagree";
    for (int tile : {0, 13, kColumns * kRows - 1}) {
        clickTile(tile);
        EXPECT_EQ(selected, tile) << "after F11 twice";
    }
}
