// Loads one of the game's modules (LoadableModule) on a thread of its own once the StartGate lets it,
// and hands the result to `ready` on that thread: the module, or nullptr and why. Destroying the
// loader first cancels a wait at the gate (then `ready` is never called) or waits for a load under way
// (then `ready` has run when the destructor returns). A process that ends before the load starts
// never calls `ready` (see StartGate).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/LoadableModule.h"

namespace engine {

class ModuleLoader {
public:
    using Ready = std::function<void(std::shared_ptr<LoadableModule> module, const std::string& error)>;

    ModuleLoader(std::string fileName, Ready ready);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

private:
    void run(const std::string& fileName, const Ready& ready);

    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

}  // namespace engine
