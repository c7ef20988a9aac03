// The engine's sample scene drawn headless: every probe holds, and the frame is kept as a PNG.
#include <gtest/gtest.h>

#include "support/EngineSample.h"
#include "support/RenderFixture.h"

using namespace engine;

class EngineSampleTest : public testsupport::RenderFixture {};

TEST_F(EngineSampleTest, DrawsEveryNodeWhereItBelongs) {
    testsupport::EngineSample sample(dir.file("sample"));
    director.runWithScene(sample.buildScene());
    step(30);  // half a second: the fountain is running, the animation has turned a page
    render();
    std::string shot = saveShot("engine-sample-headless");
    for (const auto& failure : sample.check(*frame)) ADD_FAILURE() << failure;
    std::printf("sample scene saved to %s\n", shot.c_str());
}
