/*
 * Gives board tests a running scene with a staged board, and helpers to find tiles, tap them and
 * read the sounds played. A test makes its board with dealBoard or drawnBoard; both end in stage,
 * which puts it on the scene and keeps it in the board member. The tile helpers work on that
 * member, so a board has to be staged before they are used.
 */
#include "BoardFixture.h"

#include "rules/BoardText.h"

#include "engine/AudioEngine.h"
#include "engine/RecordingAudioBackend.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TimeSource.h"
#include "support/TempDir.h"

namespace boardtest {

void BoardFixture::SetUp() {
    RenderFixture::SetUp();
    auto& files = engine::FileUtils::getInstance();
    // The resource root and search paths come first, since the sprite sheet below is looked up by
    // its bare name.
    files.setResourceRoot(testsupport::resourcesDir());
    files.setSearchPaths({"iphone-hd", "Sound"});
    ASSERT_GT(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("nubo_connect.plist"), 0u);
    engine::TimeSource::setFixed(kNow);
    engine::AudioEngine::getInstance().reset();
    scene = runNewScene();
    owner.display = scene;
}

// The board is let go before the base class takes down the engine it was made in.
void BoardFixture::TearDown() {
    board.reset();
    engine::AudioEngine::getInstance().reset();
    RenderFixture::TearDown();
}

engine::RefPtr<nubo::MapNubo> BoardFixture::stage(engine::RefPtr<nubo::MapNubo> made) {
    made->setPosition(kOrigin);
    scene->addChild(made, 1);
    made->setPlayStatus(2);
    board = made;
    return made;
}

engine::RefPtr<nubo::MapNubo> BoardFixture::dealBoard(int columns, int rows, int level, int mode, int levelType,
                                                      int kinds) {
    auto made = nubo::MapNubo::create();
    // The owner, level type and number of kinds are set first, so they are in place when initMap
    // runs.
    made->setGame(&owner);
    made->setLevelType(levelType);
    made->setKindCount(kinds);
    made->initMap(columns, rows, kCell, level, mode);
    return stage(made);
}

engine::RefPtr<nubo::MapNubo> BoardFixture::drawnBoard(const std::vector<std::string>& rows, int levelType, int mode) {
    auto made = nubo::MapNubo::create();
    made->setGame(&owner);
    made->setLevelType(levelType);
    made->initWithModel(boardtext::makeMap(rows), kCell, mode);
    return stage(made);
}

nubo::Card* BoardFixture::tileAt(int x, int y) const {
    for (const auto& tile : board->getTiles()) {
        if (tile->getCellX() == x && tile->getCellY() == y) return tile;
    }
    // Null means that no tile on the board's list has that cell; tap then fails the test on it.
    return nullptr;
}

engine::Vec2 BoardFixture::worldOf(const nubo::Card* tile) const {
    return board->convertToWorldSpace(tile->getPosition());
}

void BoardFixture::tap(const nubo::Card* tile) {
    ASSERT_TRUE(tile);
    director.getEventDispatcher().tap(worldOf(tile));
}

std::vector<std::string> BoardFixture::takeSounds() {
    std::vector<std::string> files;
    auto* recording = engine::AudioEngine::getInstance().getRecording();
    if (!recording) return files;
    for (const auto& r : recording->requestsOf(engine::AudioRequest::Kind::PlayEffect)) files.push_back(r.file);
    // The names are copied out before the recording is emptied, so the next call returns only the
    // sounds played since this one.
    recording->clear();
    return files;
}

}  // namespace boardtest
