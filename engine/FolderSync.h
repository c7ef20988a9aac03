// Making a folder's entries last: after a file is renamed into place, the folder itself is synced, so
// that the new name survives a crash. In the browser the data folder lives in IndexedDB, and the
// commit waits there until the page has stored every change made so far.
#pragma once

#include <string>

namespace engine {

class FolderSync {
public:
    // Syncs the folder's entries to the disk as far as the system allows; never waits for more.
    static void sync(const std::string& dir);

    // Returns once the folder's entries (names written, renamed, removed) are durable. On a disk that
    // is sync(), which never fails (some file systems refuse to sync a folder; the file itself was
    // synced). In the browser it waits, inside a frame, for the IndexedDB transaction holding every
    // change so far to commit, and gives false (the browser's reason in `why`, when given) when it
    // did not. Outside a frame (the launch, before the page's loop runs) the store is started and not
    // waited for.
    static bool commit(const std::string& dir, std::string* why = nullptr);
};

}  // namespace engine
