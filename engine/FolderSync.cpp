/*
 * Opens the folder read-only just to fsync it; a failed open or sync is ignored, so commit gives
 * true regardless.
 */
#include "engine/FolderSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine {

void FolderSync::sync(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool FolderSync::commit(const std::string& dir, std::string*) {
    sync(dir);
    return true;
}

}  // namespace engine
