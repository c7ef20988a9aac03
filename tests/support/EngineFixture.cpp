// CoreFixture plus the audio engine's reset.
#include "support/EngineFixture.h"

#include "engine/AudioEngine.h"

namespace testsupport {

void EngineFixture::SetUp() {
    CoreFixture::SetUp();
    engine::AudioEngine::getInstance().reset();
}

void EngineFixture::TearDown() {
    CoreFixture::TearDown();
    engine::AudioEngine::getInstance().reset();
}

}  // namespace testsupport
