// The data folder's advisory lock.
#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace nubo {

DataFolderLock::DataFolderLock(const std::string& folder) {
    // O_CLOEXEC keeps programs started by the game from inheriting the descriptor, which would
    // hold the lock after the game has ended.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        engine::log("the data folder %s cannot be locked: %s", folder.c_str(), std::strerror(errno));
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Only this error means that another holder exists. Other failures leave taken_ false, so
    // acquired() still lets the game start.
    if (errno == EWOULDBLOCK) {
        taken_ = true;
    } else {
        engine::log("the data folder %s cannot be locked: %s", folder.c_str(), std::strerror(errno));
    }
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace nubo
