// Running the game binary on a replay, in a folder and under limits of its own.
#include "gateway/ReplayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace nubo::gateway {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxOutputBytes = 64u << 10;  // of each stream kept; the rest is read and dropped

// A temporary folder removed with everything in it when this goes.
class ScratchFolder {
public:
    // `mkdtemp` fills in the X's in place. On failure `path_` stays empty, which `verify` checks.
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "nubo-verify-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error code `remove_all` reports a failed removal without throwing out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other still used it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Soft and hard limit are set alike, so the game cannot raise its own soft limit again.
void setLimit(int resource, rlim_t value) {
    rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void runChild(const char* binary, char* const argv[], char* const envp[], const char* folder, int out, int err,
                           const VerifierLimits& limits) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The game reads end of file from its standard input instead of sharing the gateway's.
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    // Everything else the gateway holds open (its sockets, its database) stays out of reach.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (::chdir(folder) != 0) ::_exit(126);
    // No network at all where the kernel lets an unprivileged process make empty namespaces.
    ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
    // The limit counts whole seconds, so a fraction is rounded up: 2.5 becomes 3, while 10 stays
    // 10.
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds + 0.999));
    setLimit(RLIMIT_AS, static_cast<rlim_t>(limits.memoryBytes));
    setLimit(RLIMIT_FSIZE, static_cast<rlim_t>(16u << 20));
    setLimit(RLIMIT_CORE, 0);
    ::setpgid(0, 0);
    ::execve(binary, argv, envp);
    ::_exit(127);
}

// Takes what is still in a pipe once the poll loop has ended. The descriptor must be non-blocking:
// an empty pipe that someone still holds open then ends the loop instead of stalling it.
void drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        // Past the cap the bytes are still read, only not kept.
        if (into.size() < maxOutputBytes) into.append(buffer, static_cast<std::size_t>(std::min<ssize_t>(n, static_cast<ssize_t>(maxOutputBytes - into.size()))));
    }
}

// Trailing line ends go first, so "a\nscore 5\n" gives "score 5"; text of a single line comes back
// whole.
std::string lastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

// `limits_` is declared before `pool_` and so is ready when the pool's sizes are read from it; the
// parameter has been moved from by then. Zero workers or places become one.
ReplayVerifier::ReplayVerifier(VerifierLimits limits)
    : limits_(std::move(limits)), pool_(std::max<std::size_t>(limits_.workers, 1), std::max<std::size_t>(limits_.maxQueued, 1)) {}

// The task holds `this`, so the verifier must outlive each check it has queued.
bool ReplayVerifier::submit(std::string replay, Done done) {
    return pool_.tryPost([this, replay = std::move(replay), done = std::move(done)] { done(verify(replay)); });
}

Verdict ReplayVerifier::verify(const std::string& replay) const {
    // The outcome starts as `failed`, so the returns below that set only a reason report trouble
    // in running the check, not a fault in the replay.
    Verdict v;
    if (replay.size() > limits_.maxReplayBytes) {
        v.outcome = Verdict::Outcome::refused;
        v.reason = "replay larger than " + std::to_string(limits_.maxReplayBytes) + " bytes";
        return v;
    }
    // Lives until `verify` returns, so each return path below removes the folder.
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        v.reason = "no temporary folder";
        return v;
    }
    const std::string file = scratch.path() + "/run.nrp";
    const std::string data = scratch.path() + "/data";
    {
        // The block closes the file, writing out what is buffered, before the game starts and
        // reads it.
        std::ofstream out(file, std::ios::binary);
        out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
        if (!out) {
            v.reason = "cannot write the replay";
            return v;
        }
    }
    std::vector<std::string> args = {limits_.binary, "--headless", "--data-dir", data, "--replay", file, "--verify"};
    // Port 9 (discard) on the loopback: were a request ever made, it would fail at once.
    std::vector<std::string> env = {"HOME=" + scratch.path(),
                                    "XDG_DATA_HOME=" + scratch.path(),
                                    "XDG_CONFIG_HOME=" + scratch.path(),
                                    "XDG_STATE_HOME=" + scratch.path(),
                                    "XDG_CACHE_HOME=" + scratch.path(),
                                    "TMPDIR=" + scratch.path(),
                                    "NUBO_GATEWAY=http://127.0.0.1:9",
                                    "NUBO_LOG=error",
                                    "LANG=C"};
    // The one variable handed on from the gateway's own environment, and only when it is set
    // there.
    if (const char* resources = std::getenv("NUBO_RESOURCES_DIR")) env.push_back(std::string("NUBO_RESOURCES_DIR=") + resources);
    // These point into `args` and `env`, which must not change from here on. They are built before
    // the fork because the child may not allocate.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // Close-on-exec keeps these ends out of games started by other workers at the same moment; a
    // write end held there would delay end of file here. The copies `dup2` makes in the child lack
    // the flag and survive the exec.
    if (::pipe2(out, O_CLOEXEC) != 0) return v.reason = "no pipe", v;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return v.reason = "no pipe", v;
    }
    const pid_t pid = ::fork();
    // The child never returns from this call. The parent then closes its write ends, or its reads
    // would never see end of file.
    if (pid == 0) runChild(argv[0], argv.data(), envp.data(), scratch.path().c_str(), out[1], err[1], limits_);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return v.reason = "cannot start the game", v;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::string stdoutText, stderrText;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits_.wallSeconds);
    bool killed = false;
    int open = 2;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // Both streams are read in one loop, so the game cannot block on a full error pipe while only
    // its output is being awaited.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The child makes its own process group, perhaps not yet by now, so both the group and the
        // process itself are signalled.
        if (left <= 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // Waits at most a second at a time, or less when the deadline is nearer: with 250 ms left,
        // 250 ms.
        if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up also leads to a read, as it may come with bytes still in the pipe; the
            // read returning 0 is what ends the stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::string& into = i == 0 ? stdoutText : stderrText;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                if (into.size() < maxOutputBytes) into.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                // `poll` skips negative descriptors. The real one stays in `out` or `err`, to be
                // drained and closed below.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    drain(out[0], stdoutText);
    drain(err[0], stderrText);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    // Retried when a signal interrupts it, so that the child is reaped and `status` is filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, where the SIGKILL sent above would read as spent CPU time.
    if (killed) {
        v.outcome = Verdict::Outcome::limit;
        v.reason = "ran longer than " + std::to_string(static_cast<int>(limits_.wallSeconds)) + " s";
        return v;
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        v.outcome = Verdict::Outcome::limit;
        // With soft and hard CPU limits equal, the kernel may send SIGKILL instead of SIGXCPU, so
        // both count.
        v.reason = sig == SIGXCPU || sig == SIGKILL ? "ran out of its CPU time"
                                                    : std::string("ended by signal ") + std::to_string(sig) +
                                                          (sig == SIGSEGV || sig == SIGABRT ? " (out of memory?)" : "");
        return v;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        const std::string line = lastLine(stdoutText);
        long long score = 0;
        // Takes "score 1200" but not "score " or "score -5". A line under 20 characters has at
        // most 13 digits, so `stoll` cannot overflow.
        if (line.rfind("score ", 0) == 0 && line.size() > 6 && line.size() < 20 &&
            line.find_first_not_of("0123456789", 6) == std::string::npos) {
            score = std::stoll(line.substr(6));
            v.outcome = Verdict::Outcome::verified;
            v.score = score;
            return v;
        }
        v.reason = "the game printed no score";
        return v;
    }
    std::string why = lastLine(stderrText);
    const std::string_view prefix = "nubo-connect: ";
    if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
    // Only these two statuses count against the replay; others leave the outcome `failed`.
    if (code == 1 || code == 2) {
        v.outcome = Verdict::Outcome::refused;
        v.reason = why.empty() ? "the run did not play as recorded" : why.substr(0, 300);
        return v;
    }
    v.reason = "the game exited with status " + std::to_string(code) + (why.empty() ? "" : ": " + why.substr(0, 300));
    // `runChild` exits with 126 when it cannot enter the folder and 127 when the exec fails.
    if (code == 127 || code == 126) v.reason = "cannot run the game binary";
    return v;
}

}  // namespace nubo::gateway
