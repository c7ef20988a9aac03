// Keeps a second gateway off a SQLite file that one gateway already serves.
#pragma once

#include <memory>
#include <string>

namespace nubo::gateway {

// A write lock (fcntl) on "FILE.lock" beside the database, held for the life of the object and
// dropped by the kernel when the process ends however it ends, so a crash leaves no stale lock. The
// lock file holds the holder's pid for people; the holder reported in `error` comes from the kernel.
// Only the serving gateway takes it: `backup` and `admin` work beside a running gateway.
class DatabaseLock {
public:
    // nullptr with `error` set ("FILE is already served by process PID (NAME)") when another process
    // holds the lock, or when the lock file cannot be made; `busy` tells the two apart.
    static std::unique_ptr<DatabaseLock> acquire(const std::string& databasePath, std::string& error, bool& busy);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    explicit DatabaseLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace nubo::gateway
