// An engine fixture for game scenes: a fresh engine, a temporary writable directory, the repo's
// resources through the search paths "iphone-hd" then "Sound", an empty key-value store, English as the
// language, and the headless backend's offscreen frame (1136 x 640) for screenshots; all put back when
// the test ends.
#pragma once

#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace testsupport {

class GameFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The writable directory's path of a file.
    std::string writable(const std::string& name) const { return dataDir.file(name); }
    // Loads the atlases the loading scene adds (splash, game, promotion).
    static void loadAtlases();

    // Draws the current frame and keeps it for probing.
    void render();
    // The pixel under a design point (origin bottom left) of the last render().
    engine::Color4B probe(float x, float y) const;
    // Draws the frame and saves it as a PNG in the build's screenshot folder; returns the path.
    std::string shot(const std::string& name);

    // A tap at a node's centre (world coordinates).
    void tapNode(const engine::Node* node);

    TempDir dataDir;
    std::unique_ptr<engine::Backend> backend;
    engine::RefPtr<engine::Texture2D> frame;
};

}  // namespace testsupport
