// CoreFixture plus the audio engine's reset, and the game's HTTP client settled before the director's.
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/AudioEngine.h"
#include "engine/HttpClient.h"
#include "engine/MainThreadQueue.h"

namespace testsupport {

namespace {

// The game's client hands its replies to the main-thread queue, which the director's reset empties: a
// request still out when a test ends would stay pending in this process for ever, and a later test
// that waits for the client to settle would wait in vain. So its replies are taken while the test's
// scene still stands, as the next frame would (its servers are gone by now, so each ends at once).
void settleGameHttpClient() {
    auto& http = engine::HttpClient::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (http.pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        engine::MainThreadQueue::getInstance().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(http.pendingCount(), 0u) << "a request of the game's HTTP client outlived its test";
}

}  // namespace

void EngineFixture::SetUp() {
    CoreFixture::SetUp();
    engine::AudioEngine::getInstance().reset();
}

void EngineFixture::TearDown() {
    settleGameHttpClient();
    CoreFixture::TearDown();
    engine::AudioEngine::getInstance().reset();
}

}  // namespace testsupport
