// The game's HTTP module: libcurl behind the engine's HttpTransport (ModuleHost.h).
#include <type_traits>
#include <utility>

#include "engine/ModuleHost.h"
#include "engine/modules/CurlTransport.h"
#include "engine/modules/ModuleLog.h"

extern "C" __attribute__((visibility("default"))) void nubo_open_http_v1(
    const engine::ModuleHost& host, engine::HttpTransport::Completion onComplete,
    std::unique_ptr<engine::HttpTransport>& transport) {
    engine::useHostLog(host);
    transport = engine::CurlTransport::start(std::move(onComplete));
}

// The entry has the type the game calls it through.
static_assert(std::is_same_v<decltype(nubo_open_http_v1), engine::OpenHttpModule>);
