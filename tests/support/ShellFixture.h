// A fixture for scene tests of the game (shell/, play/): GameFixture plus the game's singletons reset
// around each test (save file, map database, promotion records, daily gift, account, score lists, the
// video reward's wallet, scene and board factories), a fixed "now", the quit popup's builder handed to
// the cross-promotion, a gateway address on 127.0.0.1 where nothing listens (no daily gift, no
// waiting), and a recording host in place of the desktop one. Header only: the test programs that
// include it link the UI kit (shell/ui) and what they test.
#pragma once

#include <memory>

#include "engine/TimeSource.h"
#include "host/DesktopHost.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/RecordingHost.h"
#include "host/UserDataWallet.h"
#include "host/VideoAds.h"
#include "online/AccountSystem.h"
#include "online/HighScoreSystem.h"
#include "online/PromoSystem.h"
#include "online/ReplaySender.h"
#include "shell/ui/DailyReward.h"
#include "shell/ui/GlobalManager.h"
#include "shell/ui/QuitPopup.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "support/GameFixture.h"
#include "support/TestHttpServer.h"

namespace testsupport {

class ShellFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::TimeSource::setFixed(1'700'000'000);
        resetGame();
        nubo::HostBridge::setCurrent(host);
        ASSERT_TRUE(nubo::GameSettings::setGatewayBase(
            "http://127.0.0.1:" + std::to_string(testsupport::TestHttpServer::unusedPort())));
    }
    void TearDown() override {
        GameFixture::TearDown();
        resetGame();
        nubo::HostBridge::setCurrent(nullptr);
        nubo::GameSettings::setGatewayBase("");
    }

    static void resetGame() {
        DataManager::resetInstance();
        DBManager::resetInstance();
        DataEncrypt::resetInstance();
        nubo::PromoSystem::system()->reload();
        nubo::QuitPopup::install(*nubo::PromoSystem::system());
        nubo::DailyReward::resetSystem();
        nubo::HighScoreSystem::resetSystem();
        nubo::ReplaySender::resetSystem();
        nubo::AccountSystem::resetSystem();
        nubo::VideoAds::system()->setRewardWallet(std::make_shared<nubo::UserDataWallet>());
        nubo::DesktopHost::setLeaderboardOpener(nullptr);
        nubo::GlobalManager::getInstance()->clearScenes();
    }

    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();
};

}  // namespace testsupport
