// Inside a module: where its engine log lines go (ModuleLog.cpp defines engine/Log.h's functions).
#pragma once

#include "engine/ModuleHost.h"

namespace engine {

// Called by the module's entry point before anything else.
void useHostLog(const ModuleHost& host);

}  // namespace engine
