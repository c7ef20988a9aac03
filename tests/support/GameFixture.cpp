/*
 * Brings up an engine wired to the repo's resources, a temporary writable directory and a headless
 * backend, and takes it down again in the order its objects depend on each other. Tests draw
 * through render(), which keeps the captured picture in frame; probe() reads pixels from that
 * picture and shot() writes a new one to disk. Until render() has run there is no picture to
 * probe.
 */
#include "support/GameFixture.h"

#include <cmath>
#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Language.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace testsupport {

void GameFixture::SetUp() {
    EngineFixture::SetUp();
    auto& files = engine::FileUtils::getInstance();
    files.reset();
    files.setResourceRoot(resourcesDir());
    files.setSearchPaths({"iphone-hd", "Sound"});
    files.setWritablePath(dataDir.path());
    engine::UserDefault::getInstance().reset();
    engine::Language::setOverride("en");
    backend = engine::Backend::create(engine::BackendKind::Headless);
    ASSERT_TRUE(backend);
    engine::BackendOptions options;
    options.vsync = false;
    ASSERT_TRUE(backend->open(options));
}

// frame is released first, while the backend that captured it still exists; the backend outlives
// the base teardown as well.
void GameFixture::TearDown() {
    frame.reset();
    EngineFixture::TearDown();  // scenes and caches go before the renderer that drew them
    backend.reset();
    engine::UserDefault::getInstance().reset();
    engine::Language::setOverride("");
    engine::FileUtils::getInstance().reset();
}

void GameFixture::loadAtlases() {
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const char* atlas : {"loadingscene.plist", "nubo_connect.plist", "quangcao.plist"})
        frames.addSpriteFramesWithFile(atlas);
}

void GameFixture::render() {
    backend->drawFrame();
    frame = backend->captureFrame();
    ASSERT_TRUE(frame);
}

// Without a frame the answer is transparent black. floor rather than a plain cast keeps a point
// just outside the left or bottom edge outside: -0.5 becomes -1, not 0.
engine::Color4B GameFixture::probe(float x, float y) const {
    if (!frame) return {0, 0, 0, 0};
    engine::Vec2 p = director.getOpenGLView()->designToPixel({x, y});
    return frame->getPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

std::string GameFixture::shot(const std::string& name) {
    render();
    std::string folder = std::filesystem::current_path().string() + "/screenshots/";
    std::filesystem::create_directories(folder);
    std::string path = folder + name + ".png";
    // EXPECT is needed because ASSERT cannot be used in a function that returns a value. A failed
    // ASSERT inside render() only leaves render(), so frame is tested again here.
    EXPECT_TRUE(frame && frame->saveToFile(path)) << path;
    return path;
}

void GameFixture::tapNode(const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Size s = node->getContentSize();
    // The centre is given in the node's own space: a 100 x 40 node is tapped at (50, 20) before
    // conversion to world space.
    director.getEventDispatcher().tap(node->convertToWorldSpace({s.width / 2, s.height / 2}));
}

}  // namespace testsupport
