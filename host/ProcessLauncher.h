// Starts a program with an argument vector, never through a shell, without waiting for it. Children that
// have ended are reaped at the next launch and when the launcher goes; one still running then is left to
// run on its own.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace nubo {

class ProcessLauncher {
public:
    ProcessLauncher() = default;
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // argv[0] is looked up in PATH. Standard input is /dev/null. False (logged) when it could not start.
    bool launch(const std::vector<std::string>& argv);
    // Reaps children that have ended; gives how many are still running.
    size_t reapFinished();

private:
    std::vector<pid_t> children_;
};

}  // namespace nubo
