#include "engine/ModuleLoader.h"

#include <utility>

#include "engine/StartGate.h"

namespace engine {

ModuleLoader::ModuleLoader(std::string fileName, MainThreadQueue& queue, std::function<void()> loaded)
    : loaded_(std::make_shared<std::function<void()>>(std::move(loaded))),
      thread_([this, fileName = std::move(fileName), &queue] { run(fileName, queue); }) {}

ModuleLoader::~ModuleLoader() {
    cancelled_ = true;
    StartGate::getInstance().wake();
    thread_.join();
    loaded_.reset();  // a call still queued finds nothing to run
}

bool ModuleLoader::take(std::shared_ptr<LoadableModule>& module, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ || taken_) return false;
    taken_ = true;
    module = std::move(module_);
    error = std::move(error_);
    return true;
}

void ModuleLoader::run(const std::string& fileName, MainThreadQueue& queue) {
    if (!StartGate::getInstance().wait(cancelled_) || cancelled_) return;
    std::string error;
    std::shared_ptr<LoadableModule> module = LoadableModule::open(fileName, error);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        module_ = std::move(module);
        error_ = std::move(error);
        ended_ = true;
    }
    // The call and the loader's end both happen on the main thread: the weak hold needs no lock.
    queue.post([loaded = std::weak_ptr<std::function<void()>>(loaded_)] {
        if (auto call = loaded.lock()) (*call)();
    });
}

}  // namespace engine
