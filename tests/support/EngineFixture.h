// A test fixture that gives every test a fresh engine: CoreFixture's empty director, design area and
// headless runner, plus a fresh recording audio engine.
#pragma once

#include "support/CoreFixture.h"

namespace testsupport {

class EngineFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace testsupport
