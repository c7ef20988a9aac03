#include "engine/ModuleLoader.h"

#include <utility>

#include "engine/StartGate.h"

namespace engine {

ModuleLoader::ModuleLoader(std::string fileName, Ready ready)
    : thread_([this, fileName = std::move(fileName), ready = std::move(ready)] { run(fileName, ready); }) {}

ModuleLoader::~ModuleLoader() {
    cancelled_ = true;
    StartGate::getInstance().wake();
    thread_.join();
}

void ModuleLoader::run(const std::string& fileName, const Ready& ready) {
    StartGate& gate = StartGate::getInstance();
    if (!gate.wait(cancelled_) || cancelled_ || !gate.beginLoad()) return;
    struct UnderWay {
        StartGate& gate;
        ~UnderWay() { gate.endLoad(); }
    } underWay{gate};
    std::string error;
    std::shared_ptr<LoadableModule> module = LoadableModule::open(fileName, error);
    ready(std::move(module), error);
}

}  // namespace engine
