/*
 * Finds a module file near the running program, loads it and hands out its entry points. open()
 * walks folders() in order, loads the first file found and wraps the handle in a shared object,
 * whose Closer releases it with the last owner; symbol() looks names up through that handle.
 * Failures come back as text in error.
 */
#include "engine/LoadableModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/ModuleHost.h"

#ifndef NUBO_MODULE_DIR_FROM_PROGRAM
#define NUBO_MODULE_DIR_FROM_PROGRAM "../lib/nubo-connect"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Empty when the link cannot be read; folders() then returns nothing.
    return ec ? fs::path() : exe.parent_path();
}

void logForModule(LogLevel level, const char* line) {
    switch (level) {
        // Passing the line through "%s" keeps a percent sign in it from being read as a format.
        case LogLevel::Trace: return logTrace("%s", line);
        case LogLevel::Debug: return logDebug("%s", line);
        case LogLevel::Warning: return log("%s", line);
        case LogLevel::Error: return logError("%s", line);
    }
}

}  // namespace

const ModuleHost& gameModuleHost() {
    static const ModuleHost host{&logForModule};
    return host;
}

void LoadableModule::Closer::operator()(void* handle) const { dlclose(handle); }

std::vector<std::string> LoadableModule::folders() {
    fs::path program = programFolder();
    if (program.empty()) return {};
    // For a program in /opt/g/bin the default gives /opt/g/bin/modules, /opt/g/modules and
    // /opt/g/lib/nubo-connect.
    return {(program / "modules").string(), (program.parent_path() / "modules").string(),
            (program / NUBO_MODULE_DIR_FROM_PROGRAM).lexically_normal().string()};
}

std::shared_ptr<LoadableModule> LoadableModule::open(const std::string& fileName, std::string& error) {
    error = "no " + fileName + " in";
    for (const std::string& folder : folders()) {
        std::string path = (fs::path(folder) / fileName).string();
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            error += " " + folder;
            continue;
        }
        // RTLD_NODELETE: see the header. RTLD_LOCAL: its libraries' symbols stay its own.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        // A file that exists but fails to load ends the search; later folders are not tried.
        if (!handle) {
            const char* why = dlerror();
            error = "cannot load " + path + ": " + (why ? why : "unknown error");
            return nullptr;
        }
        error.clear();
        return std::shared_ptr<LoadableModule>(new LoadableModule(handle, path));
    }
    return nullptr;
}

void* LoadableModule::symbol(const char* name, std::string& error) const {
    dlerror();
    void* found = dlsym(handle_.get(), name);
    if (!found) error = path_ + " has no " + name + " (a module of another version of the game?)";
    return found;
}

}  // namespace engine
