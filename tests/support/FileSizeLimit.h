// A full disk for one test scope: no file this process writes may grow past a given size (the
// process's RLIMIT_FSIZE, with SIGXFSZ ignored so that a write fails with EFBIG instead of killing
// the test). Deterministic, needs no special file system, and works as root.
#pragma once

#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace testsupport
