// Sets up and tears down the engine for a headless, offline run of the play scene.
#include "app/HeadlessPlayEnvironment.h"

#include <unistd.h>

#include <system_error>

#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Language.h"
#include "engine/SpriteFrameCache.h"
#include "host/GameSettings.h"
#include "host/HostBridge.h"
#include "host/RecordingHost.h"

namespace nubo {

// The constructor points the engine's process-wide services at the given resources and a writable
// folder, opens a headless backend and loads the atlases, leaving a play scene ready to be driven.
// The destructor resets the director, closes the backend, takes the host away and deletes the
// folder. Since these services are shared by the process, two environments alive at once would
// overwrite each other's setup.
HeadlessPlayEnvironment::HeadlessPlayEnvironment(const std::string& resources, const std::string& tag) {
    folder_ = std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources);
    files.setSearchPaths({"iphone-hd", "Sound"});
    files.setWritablePath(folder_.string() + "/");
    engine::Language::setOverride("en");
    HostBridge::setCurrent(std::make_shared<RecordingHost>());
    // Nothing listens there: the daily gift's request is refused at once.
    GameSettings::setGatewayBase("http://127.0.0.1:9");

    auto& director = engine::Director::getInstance();
    director.getOpenGLView()->setFrameSize({1136, 640});
    director.getOpenGLView()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ShowAll);
    backend_ = engine::Backend::create(engine::BackendKind::Headless);
    engine::BackendOptions options;
    options.vsync = false;
    backend_->open(options);
    // The names are relative, so the resource root and search paths above must be set by now.
    for (const char* atlas : {"loadingscene.plist", "nubo_connect.plist", "quangcao.plist"}) {
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);
    }
}

HeadlessPlayEnvironment::~HeadlessPlayEnvironment() {
    engine::Director::getInstance().reset();
    backend_.reset();
    HostBridge::setCurrent(nullptr);
    // With an error code, a failed removal leaves the folder behind instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace nubo
