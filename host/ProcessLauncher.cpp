// posix_spawnp with an argument vector, and reaping.
#include "host/ProcessLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/Log.h"

// Starts programs with posix_spawnp and remembers their process ids until waitpid says they have
// ended. Each launch reaps first, so ended children do not pile up as zombies between launches.
// The child gets this process's environment through environ.
extern char** environ;

namespace nubo {

namespace {

// posix_spawn's file actions, released on every path.
class SpawnActions {
public:
    SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        // Only actions that were successfully initialised may be destroyed.
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

}  // namespace

ProcessLauncher::~ProcessLauncher() { reapFinished(); }

bool ProcessLauncher::launch(const std::vector<std::string>& argv) {
    reapFinished();
    if (argv.empty() || argv.front().empty()) {
        engine::log("launch: no program given");
        return false;
    }
    SpawnActions actions;
    if (!actions.ok() || ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0) != 0) {
        engine::log("launch %s: cannot prepare the child", argv.front().c_str());
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to argv's own strings, so argv must stay unchanged until the spawn call
    // returns. The closing null marks the end of the list for the child.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so err is read rather than errno.
    int err = ::posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    if (err != 0) {
        engine::log("launch %s: %s", argv.front().c_str(), std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    return true;
}

size_t ProcessLauncher::reapFinished() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // WNOHANG makes waitpid return 0 at once for a child still running, which keeps it in the
        // list.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;  // ended, or no longer ours to wait for
    });
    return children_.size();
}

}  // namespace nubo
