// A clean world for a play test: a fresh engine, its own writable directory, the repo's resources
// through the search paths "iphone-hd" then "Sound", a fixed "now", English, an empty key-value store,
// fresh store singletons and a recording host, all put back when the test ends.
#pragma once

#include <memory>

#include "engine/FileUtils.h"
#include "engine/Language.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "host/HostBridge.h"
#include "host/RecordingHost.h"
#include "store/DBManager.h"
#include "store/DataEncrypt.h"
#include "store/DataManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace playtest {

class PlayTestEnv : public testsupport::EngineFixture {
protected:
    static constexpr int64_t kNow = 1'700'000'000;

    void SetUp() override {
        EngineFixture::SetUp();
        auto& files = engine::FileUtils::getInstance();
        files.reset();
        files.setResourceRoot(testsupport::resourcesDir());
        files.setSearchPaths({"iphone-hd", "Sound"});
        files.setWritablePath(dataDir.path());
        engine::UserDefault::getInstance().reset();
        engine::Language::setOverride("en");
        engine::TimeSource::setFixed(kNow);
        resetStore();
        nubo::HostBridge::setCurrent(host);
    }

    void TearDown() override {
        nubo::HostBridge::setCurrent(nullptr);
        resetStore();
        EngineFixture::TearDown();
        engine::UserDefault::getInstance().reset();
        engine::Language::setOverride("");
        engine::FileUtils::getInstance().reset();
    }

    static void resetStore() {
        DataManager::resetInstance();
        DBManager::resetInstance();
        DataEncrypt::resetInstance();
    }

    // A later start of the game: the store is read again from the files.
    static void restartStore() { resetStore(); }

    testsupport::TempDir dataDir;
    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();
};

}  // namespace playtest
