// A test fixture that gives every test a fresh engine: CoreFixture's empty director, design area and
// headless runner, plus a fresh recording audio engine. When a test ends, every request of the game's
// HTTP client has been answered (a failure when one is still out after 20 s), so none is left pending
// for the next test of the program.
#pragma once

#include "support/CoreFixture.h"

namespace testsupport {

class EngineFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace testsupport
