// The services' fixture: a fresh engine, a temporary writable directory with a new enciphered store, the
// gateway's forms answered on 127.0.0.1 (GatewayStub) as GATEWAY_BASE, a client of the test's own, and a
// recording host.
#pragma once

#include <memory>

#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/TimeSource.h"
#include "engine/UserDefault.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/RecordingHost.h"
#include "store/DataEncrypt.h"
#include "support/EngineFixture.h"
#include "support/GatewayStub.h"
#include "support/TempDir.h"

namespace testsupport {

class OnlineFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto& files = engine::FileUtils::getInstance();
        files.reset();
        files.setResourceRoot(resourcesDir());
        files.setSearchPaths({"iphone-hd", "Sound"});
        files.setWritablePath(dir.path());
        engine::TimeSource::setFixed(1'700'000'000);
        DataEncrypt::resetInstance();
        nubo::HostBridge::setCurrent(host);
        ASSERT_TRUE(nubo::GameSettings::setGatewayBase(gateway.base()));
    }

    void TearDown() override {
        http.shutdown();
        gateway.server.stop();
        nubo::GameSettings::setGatewayBase("");
        nubo::HostBridge::setCurrent(nullptr);
        DataEncrypt::resetInstance();
        EngineFixture::TearDown();
        engine::FileUtils::getInstance().reset();
    }

    // Steps until every request of the test's client has been answered.
    void settle() { ASSERT_TRUE(stepUntil([this] { return http.pendingCount() == 0; })); }

    TempDir dir;
    GatewayStub gateway;
    engine::HttpClient http;
    std::shared_ptr<nubo::RecordingHost> host = std::make_shared<nubo::RecordingHost>();
};

}  // namespace testsupport
