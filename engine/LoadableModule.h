// One of the game's own loadable modules (see ModuleHost.h), open for as long as this handle lives.
//
// A module is looked for, in this order, in the folder of the running program's "modules" (a build
// tree: the game), the one above it (a build tree's tests and benchmarks) and the installed module
// folder relative to the program (the packages' private folder, so an installation anywhere works).
// Modules are opened with every symbol bound at once and kept mapped after the last handle closes:
// the libraries they bring (sound servers, TLS) keep threads and keys of their own that must not
// outlive their code, and a second load in the same run costs nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class LoadableModule {
public:
    // Opens `fileName` from the first folder that holds it; nullptr, and why in `error`, otherwise.
    // Any thread.
    static std::shared_ptr<LoadableModule> open(const std::string& fileName, std::string& error);
    // The folders looked in, in order.
    static std::vector<std::string> folders();

    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // The entry point of this name, of type F, or nullptr (and why in `error`).
    template <class F>
    F* entry(const char* name, std::string& error) const {
        return reinterpret_cast<F*>(symbol(name, error));
    }
    const std::string& path() const { return path_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    LoadableModule(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* symbol(const char* name, std::string& error) const;

    std::unique_ptr<void, Closer> handle_;
    std::string path_;
};

}  // namespace engine
