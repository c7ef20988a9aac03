/*
 * Gives the play tests a fresh game each time and the moves to play it. SetUp and TearDown replace
 * the process-wide singletons around a test, so state does not pass from one to the next.
 * startLevel puts a scene on stage and keeps it in scene_, which play() and the board helpers
 * read, so a level has to be started before them. The input helpers send an event and then step
 * one frame, so its effects can be checked on return.
 */
#include "PlayTestEnv.h"

#include "engine/AudioEngine.h"
#include "engine/HttpClient.h"
#include "engine/HttpResponse.h"
#include "engine/UserDefault.h"
#include "engine/TimeSource.h"
#include "host/AdmobSystem.h"
#include "host/HostBridge.h"
#include "host/VideoAds.h"
#include "board/Card.h"
#include "board/MapNubo.h"
#include "board/NuboMap.h"
#include "host/GameSettings.h"
#include "online/AccountSystem.h"
#include "online/ReplaySender.h"
#include "support/TestHttpServer.h"
#include "play/PlayNormal.h"
#include "shell/ui/DailyReward.h"
#include "shell/ui/GlobalManager.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"

namespace playtest {

void PlayTestEnv::SetUp() {
    GameFixture::SetUp();
    engine::TimeSource::setFixed(kNow);
    engine::AudioEngine::getInstance().reset();
    resetStore();
    resetOnline();
    // Follows resetStore, because the table has to be created in the new database instance.
    DBManager::getInstance().createTable();
    nubo::HostBridge::setCurrent(host);
    *nubo::VideoAds::system() = nubo::VideoAds();
    *nubo::AdmobSystem::system() = nubo::AdmobSystem();
    nubo::DailyReward::setSystem(
        engine::makeRef<nubo::DailyReward>(engine::UserDefault::getInstance(), engine::HttpClient::getInstance()));
    loadAtlases();
    nubo::GlobalManager::getInstance()->clearScenes();
}

void PlayTestEnv::TearDown() {
    // The fixture's reference to the scene goes first, while the services it was built on are
    // still in place.
    scene_.reset();
    nubo::DailyReward::resetSystem();
    resetOnline();
    // Has to follow resetOnline, which points the gateway at an unused local port.
    nubo::GameSettings::setGatewayBase("");
    GameFixture::TearDown();
    nubo::HostBridge::setCurrent(nullptr);
    resetStore();
    nubo::GlobalManager::getInstance()->clearScenes();
}

void PlayTestEnv::resetOnline() {
    // A run worth a top list sends its replay: to a port where nothing listens, from an outbox of the
    // test's own data folder.
    nubo::ReplaySender::resetSystem();
    nubo::AccountSystem::resetSystem();
    nubo::GameSettings::setGatewayBase("http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort()));
}

void PlayTestEnv::resetStore() {
    DataManager::resetInstance();
    DBManager::resetInstance();
    DataEncrypt::resetInstance();
}

// Hands the reply straight to the listener, so no request or network is needed.
void PlayTestEnv::replyServerTime(const std::string& body) {
    engine::HttpResponse reply;
    reply.succeed = true;
    reply.responseCode = 200;
    reply.body = body;
    reply.tag = "DailyReward";
    nubo::DailyReward::system()->onRequestCompleted(reply);
}

nubo::PlayNormal* PlayTestEnv::startLevel(int mode, int mapId) { return startScene(nubo::PlayNormal::scene(mode, mapId)); }

nubo::PlayNormal* PlayTestEnv::startScene(engine::RefPtr<nubo::PlayNormal> scene) {
    scene_ = std::move(scene);
    // Only the first scene of a test starts the director; later ones replace the running scene.
    // The returned pointer is borrowed from scene_.
    if (director.getRunningScene()) {
        director.replaceScene(scene_);
    } else {
        director.runWithScene(scene_);
    }
    step();
    return scene_.get();
}

nubo::PlayNormal* PlayTestEnv::play() const { return scene_.get(); }

// Searches depth first and returns the first match; the root's own name is not tested. A null root
// gives null, so lookups can be nested.
engine::Node* PlayTestEnv::find(const engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        if (child->getName() == name) return child.get();
        if (engine::Node* found = find(child.get(), name)) return found;
    }
    return nullptr;
}

void PlayTestEnv::tapAndStep(const engine::Node* node) {
    tapNode(node);
    step();
}

void PlayTestEnv::tapNamed(const engine::Node* root, const std::string& name) {
    engine::Node* node = find(root, name);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(node, nullptr) << "no node named " << name;
    tapAndStep(node);
}

void PlayTestEnv::pressBack() {
    director.getEventDispatcher().keyPressed(engine::KeyCode::Back);
    director.getEventDispatcher().keyReleased(engine::KeyCode::Back);
    step();
}

bool PlayTestEnv::tapJoinablePair() {
    nubo::MapNubo* board = play() ? play()->getBoard() : nullptr;
    if (!board || !board->isTouchEnabled()) return false;
    NuboMap model = board->getModel();
    // A copy of the list with its own references: the first tap may change the board's list, and
    // the second tile must still be valid.
    std::vector<engine::RefPtr<nubo::Card>> tiles = board->getTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        for (size_t j = i + 1; j < tiles.size(); ++j) {
            if (!tiles[i]->isIdle() || !tiles[j]->isIdle()) continue;
            if (model.testGeneral(tiles[i]->getCell(), tiles[j]->getCell())) {
                tapAndStep(tiles[i].get());
                tapAndStep(tiles[j].get());
                return true;
            }
        }
    }
    return false;
}

bool PlayTestEnv::clearBoard(int maxFrames, int leave) {
    nubo::MapNubo* board = play()->getBoard();
    // maxFrames limits passes, not frames: a pass that taps a pair steps two. Dropping below leave
    // also ends the loop, but then the result is false.
    for (int frame = 0; frame < maxFrames && board->countCardOnMap() > leave; ++frame) {
        if (!tapJoinablePair()) step();
    }
    return board->countCardOnMap() == leave;
}

}  // namespace playtest
