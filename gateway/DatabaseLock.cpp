// The one-process-per-file lock of the SQLite store.
#include "gateway/DatabaseLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace nubo::gateway {

namespace {

// The holder's command name from /proc, "" when it cannot be read.
std::string processName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

flock wholeFile(short type) {
    flock l{};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return l;
}

}  // namespace

std::unique_ptr<DatabaseLock> DatabaseLock::acquire(const std::string& databasePath, std::string& error, bool& busy) {
    busy = false;
    // The same file under another name (a link, "./") must meet the same lock.
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(databasePath, ec);
    std::string lockPath = (ec ? std::filesystem::path(databasePath) : canonical).string() + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + lockPath + ": " + std::strerror(errno);
        return nullptr;
    }
    flock want = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &want) != 0) {
        int why = errno;
        flock held = wholeFile(F_WRLCK);
        if ((why == EAGAIN || why == EACCES) && ::fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK) {
            busy = true;
            std::string name = processName(held.l_pid);
            error = databasePath + " is already served by process " + std::to_string(held.l_pid) +
                    (name.empty() ? "" : " (" + name + ")");
        } else {
            error = "cannot lock " + lockPath + ": " + std::strerror(why);
        }
        ::close(fd);
        return nullptr;
    }
    // Only people read the pid note; the lock holds without it.
    std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    return std::unique_ptr<DatabaseLock>(new DatabaseLock(fd));
}

DatabaseLock::~DatabaseLock() {
    // Emptied first: a pid left in an unlocked file would only mislead.
    [[maybe_unused]] bool emptied = ::ftruncate(fd_, 0) == 0;
    ::close(fd_);
}

}  // namespace nubo::gateway
