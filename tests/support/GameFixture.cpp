#include "support/GameFixture.h"

#include "engine/FileUtils.h"
#include "engine/Language.h"
#include "engine/UserDefault.h"

namespace testsupport {

void GameFixture::SetUp() {
    EngineFixture::SetUp();
    auto& files = engine::FileUtils::getInstance();
    files.reset();
    files.setResourceRoot(resourcesDir());
    files.setSearchPaths({"iphone-hd", "Sound"});
    files.setWritablePath(dataDir.path());
    engine::UserDefault::getInstance().reset();
    engine::Language::setOverride("en");
}

void GameFixture::TearDown() {
    EngineFixture::TearDown();
    engine::UserDefault::getInstance().reset();
    engine::Language::setOverride("");
    engine::FileUtils::getInstance().reset();
}

}  // namespace testsupport
