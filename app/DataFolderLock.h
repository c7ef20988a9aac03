// An advisory lock on the data folder for the life of the game: two games on one folder would roll
// each other's record back, so the second one learns that the folder is taken and does not start.
//
// The lock is flock(2) on the folder itself (no file is added to it); it goes when the process ends,
// however it ends. Where the file system cannot lock, the game plays without one (logged).
#pragma once

#include <string>

namespace nubo {

class DataFolderLock {
public:
    // Tries the lock at once, without waiting.
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // False only when another process (or another lock in this one) holds the folder.
    bool acquired() const { return !taken_; }

private:
    int fd_ = -1;
    bool taken_ = false;
};

}  // namespace nubo
