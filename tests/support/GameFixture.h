// An engine fixture for game scenes: a fresh engine, a temporary writable directory, the repo's
// resources through the search paths "iphone-hd" then "Sound", an empty key-value store and English
// as the language, all put back when the test ends.
#pragma once

#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace testsupport {

class GameFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The writable directory's path of a file.
    std::string writable(const std::string& name) const { return dataDir.file(name); }

    TempDir dataDir;
};

}  // namespace testsupport
