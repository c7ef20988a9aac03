// A fixture for scene tests of the game (shell/, play/): GameFixture plus the game's singletons reset
// around each test (save file, map database, promotion records, scene factories) and a recording host
// in place of the desktop one. Header only: the test programs that include it link the game.
#pragma once

#include <memory>

#include "host/HostBridge.h"
#include "host/RecordingHost.h"
#include "online/PromoSystem.h"
#include "shell/GlobalManager.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "support/GameFixture.h"

namespace testsupport {

class ShellFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        resetGame();
        nubo::HostBridge::setCurrent(host);
    }
    void TearDown() override {
        GameFixture::TearDown();
        resetGame();
        nubo::HostBridge::setCurrent(nullptr);
    }

    static void resetGame() {
        DataManager::resetInstance();
        DBManager::resetInstance();
        DataEncrypt::resetInstance();
        nubo::PromoSystem::system()->reload();
        nubo::GlobalManager::getInstance()->clearScenes();
    }

    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();
};

}  // namespace testsupport
