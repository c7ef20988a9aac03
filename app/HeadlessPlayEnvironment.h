// The engine as a headless, offline game run sets it up for tools and benchmarks that drive the play
// scene themselves: a throwaway writable folder, English, a recording host, a gateway that refuses at
// once, the design resolution, the headless backend and the game's atlases. Everything is undone when
// it goes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Backend;
}

namespace nubo {

class HeadlessPlayEnvironment {
public:
    // `resources` is the game's resources folder; `tag` names the throwaway writable folder.
    HeadlessPlayEnvironment(const std::string& resources, const std::string& tag);
    ~HeadlessPlayEnvironment();
    HeadlessPlayEnvironment(const HeadlessPlayEnvironment&) = delete;
    HeadlessPlayEnvironment& operator=(const HeadlessPlayEnvironment&) = delete;

    // The headless backend, to draw or save a frame.
    engine::Backend& backend() { return *backend_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::Backend> backend_;
};

}  // namespace nubo
