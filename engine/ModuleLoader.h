// Loads one of the game's modules (LoadableModule) on a thread of its own once the StartGate lets it.
// The loading thread only maps the module and its libraries: whatever initialises those libraries
// (libcurl's global start, the sound device) is done by the owner on the main thread, which takes
// the result with take() when `loaded` tells it (posted to the queue) or at its own next use, since
// a queue can be cleared (the director's reset). So nothing of a module's libraries runs on the
// loading thread while the process ends and the libraries loaded before clean up. Destroying the
// loader (on the main thread) cancels a wait at the gate or waits for a load under way; `loaded` is
// never called after that.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/LoadableModule.h"
#include "engine/MainThreadQueue.h"

namespace engine {

class ModuleLoader {
public:
    // `queue` must outlive the loader.
    ModuleLoader(std::string fileName, MainThreadQueue& queue, std::function<void()> loaded);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // True once the load has ended, the first time only: the module, or nullptr and why in `error`.
    bool take(std::shared_ptr<LoadableModule>& module, std::string& error);

private:
    void run(const std::string& fileName, MainThreadQueue& queue);

    std::mutex mutex_;
    bool ended_ = false;  // guarded by mutex_
    bool taken_ = false;  // guarded by mutex_
    std::shared_ptr<LoadableModule> module_;  // guarded by mutex_
    std::string error_;                       // guarded by mutex_
    // What the posted call runs; held weakly there, so it finds nothing once the loader is gone.
    std::shared_ptr<std::function<void()>> loaded_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

}  // namespace engine
