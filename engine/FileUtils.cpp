/*
 * Resolves resource names to paths, reads files whole within a size limit, and writes, backs up,
 * sets aside and cleans up saved files through POSIX calls. Named and saved reads share one reader
 * that checks the opened descriptor itself. Whole-file writes fill a synced temporary beside the
 * target and then rename it into place, so a reader finds the old contents or the new, not a
 * mixture. The instance holds the search and folder paths; the settings and state folders fall
 * back to the writable one until they are set.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/FolderSync.h"
#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// stat follows links, so a link to a regular file counts; any failure of stat reads as "no".
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty dir leaves the name relative to the working directory; "a" and "a/" with "b" both give
// "a/b".
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// write may take fewer bytes than asked: with 10 to go and 4 taken, the loop goes on with the last
// 6. On failure errno is left for the caller to report; a size of 0 succeeds without a call.
bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Resources are read whole; none comes near this, and a larger file is not one of ours.
constexpr size_t kMaxResourceBytes = size_t{256} << 20;

// Used both to make temporary names and to recognise them in isOwnTempName; after a change,
// leftovers with the old mark are no longer matched.
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempSuffixChars = 6;

// Closes the descriptor on each way out of a function and skips a failed open. Do not copy one:
// both copies would close the same number.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

FileUtils::SavedFile failure(FileUtils::ReadStatus status, std::string reason) {
    FileUtils::SavedFile result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

FileUtils::ReadStatus statusOfOpenError(int error) {
    switch (error) {
        case ENOENT: return FileUtils::ReadStatus::Missing;
        case ELOOP:  // O_NOFOLLOW on a link
        case EISDIR:
        case ENXIO:  // a FIFO or socket with no peer
            return FileUtils::ReadStatus::NotAFile;
        case EACCES:
        case EPERM: return FileUtils::ReadStatus::NoPermission;
        default: return FileUtils::ReadStatus::Failed;
    }
}

// Reads a whole regular file through an open descriptor; never blocks on a FIFO (O_NONBLOCK) and
// never throws.
FileUtils::SavedFile readRegularFile(const std::string& path, size_t maxBytes, bool followLinks) {
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
    // are still followed.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    FdCloser file{::open(path.c_str(), flags)};
    if (file.fd < 0) {
        // Kept at once, so that the status and the text come from the same error even if a later
        // call changes errno.
        int error = errno;
        return failure(statusOfOpenError(error), std::strerror(error));
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the type and size belong to the file being read
    // even if the name is replaced meanwhile.
    if (::fstat(file.fd, &st) != 0) return failure(FileUtils::ReadStatus::Failed, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        return failure(FileUtils::ReadStatus::NotAFile, S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
    }
    // Checked before the buffer is sized, so a huge file costs no memory. A file of exactly
    // maxBytes passes.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        return failure(FileUtils::ReadStatus::TooLarge,
                       std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes));
    }
    FileUtils::SavedFile result;
    result.bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // Ends when read returns 0 or the limit is reached. A steady 100-byte file, with a higher
    // limit, fills the buffer, grows it by up to 4096, gets 0 and stops with got at 100.
    for (;;) {
        if (got == result.bytes.size()) {
            // The file may have grown since fstat: read on, within the limit.
            if (got >= maxBytes) break;
            result.bytes.resize(std::min(maxBytes, got + 4096));
        }
        ssize_t n = ::read(file.fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(FileUtils::ReadStatus::Failed, std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Cuts off the spare room added for growth, or the part that is missing if the file shrank
    // after fstat.
    result.bytes.resize(got);
    result.status = FileUtils::ReadStatus::Ok;
    return result;
}

// "<path>.tmp-XXXXXX" created with O_EXCL|O_NOFOLLOW: a name already there (a planted link among
// them) is never opened, and a name is never shared between two writers.
int createTempBeside(const std::string& path, std::string& tmpName) {
    std::string pattern = path + kTempMark + std::string(kTempSuffixChars, 'X');
    // mkostemp overwrites the X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    tmpName = name.data();
    // mkostemp makes the file 0600; saves were always 0644 (less the umask) before.
    ::fchmod(fd, 0644);
    return fd;
}

// "<own>.tmp-XXXXXX", "<own>.tmp-XXXXXX-journal" or "<own>.tmp" for one of the names given.
bool isOwnTempName(const std::string& name, const std::vector<std::string>& ownFiles) {
    for (const std::string& own : ownFiles) {
        // A mismatch moves on to the next name instead of ending the search, because one own name
        // may begin another: "save.bak.tmp-abc123" fails for "save" but matches "save.bak".
        if (own.empty() || name.compare(0, own.size(), own) != 0) continue;
        std::string rest = name.substr(own.size());
        if (rest == ".tmp") return true;
        const std::string mark = kTempMark;
        if (rest.compare(0, mark.size(), mark) != 0) continue;
        rest.erase(0, mark.size());
        // For "save.db.tmp-a1B2c3-journal" the rest is now "a1B2c3-journal", 6 + 8 characters;
        // cutting it to 6 lets the check below treat both forms alike.
        if (rest.size() == kTempSuffixChars + std::strlen("-journal") && rest.ends_with("-journal")) {
            rest.resize(kTempSuffixChars);
        }
        if (rest.size() == kTempSuffixChars && rest.find('/') == std::string::npos) return true;
    }
    return false;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as a taken name.
bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes and syncs the temporary file; gives its name, or empty after logging and removing it (and
// saying why in `why`, when given).
std::string writeTemp(const std::string& path, const void* data, size_t size, std::string* why = nullptr) {
    std::string tmp;
    int fd = createTempBeside(path, tmp);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        log("cannot write %s: no temporary file beside it: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    // The fsync has to come before the caller's rename; otherwise a crash could leave the final
    // name on a file whose data had not reached the disk.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    // close stands first so that it runs even after a failed write; errno was copied above because
    // close may change it.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        if (why) *why = std::strerror(savedErrno);
        log("cannot write %s: %s", tmp.c_str(), std::strerror(savedErrno));
        ::unlink(tmp.c_str());
        return {};
    }
    return tmp;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { reset(); }

// With the paths empty, resource names resolve against the working directory, and getWritablePath
// works out its folder again when next asked.
void FileUtils::reset() {
    resourceRoot_.clear();
    searchPaths_.clear();
    writablePath_.clear();
    settingsPath_.clear();
    statePath_.clear();
}

void FileUtils::setResourceRoot(const std::string& dir) { resourceRoot_ = dir; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

// The first regular file wins. With root "res" and search paths "hd" and "sd", "a.png" is tried as
// res/hd/a.png, res/sd/a.png, then res/a.png. An absolute name skips the search, and an empty
// result means not found.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const auto& sp : searchPaths_) {
        std::string candidate = joinPath(joinPath(resourceRoot_, sp), name);
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = joinPath(resourceRoot_, name);
    if (isRegularFile(candidate)) return candidate;
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::vector<uint8_t> FileUtils::readNamedFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    // A file in the writable directory is never read through a link planted there.
    auto under = [&path](const std::string& folder) {
        // A plain prefix test, which relies on the stored folders ending in '/': "/data/" does not
        // match "/database/x". An unset folder matches nothing.
        return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
    };
    bool inDataFolder = under(writablePath_) || under(settingsPath_) || under(statePath_);
    SavedFile file = readRegularFile(path, kMaxResourceBytes, !inDataFolder);
    // Callers get empty bytes for an unreadable file just as for an empty one; the log line is
    // what tells them apart.
    if (file.status != ReadStatus::Ok) {
        log("cannot read %s: %s", path.c_str(), file.reason.c_str());
        return {};
    }
    // A member of a local is not moved by a plain return, so without std::move the whole buffer
    // would be copied.
    return std::move(file.bytes);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes = readNamedFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// Takes the path as it is, with no search, and refuses a link as its last part. The status lets a
// caller tell a missing file from an unreadable or oversized one.
FileUtils::SavedFile FileUtils::readSavedFile(const std::string& path, size_t maxBytes) {
    return readRegularFile(path, maxBytes, false);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const { return readNamedFile(name); }

namespace {

// $VARIABLE/folder when VARIABLE holds an absolute path, else ~/underHome/folder, else folder + suffix.
std::string xdgFolder(const char* variable, const char* underHome, const std::string& folder, const char* suffix) {
    // A relative value is passed over as if unset. With HOME=/home/u and no XDG_DATA_HOME, folder
    // "game" gives /home/u/.local/share/game for data; with neither variable it is "game-data",
    // relative to the working directory.
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return joinPath(xdg, folder);
    if (const char* home = std::getenv("HOME"); home && *home) return joinPath(joinPath(home, underHome), folder);
    return folder + suffix;
}

// An empty dir stays empty, which the getters take as "not set". Anything else becomes absolute,
// gets the trailing '/' that readNamedFile's prefix test needs, and is created; a failure to
// create it is not reported here.
std::string asFolder(const std::string& dir) {
    std::error_code ec;
    std::string path = dir.empty() ? dir : fs::absolute(dir, ec).string();
    if (!path.empty() && path.back() != '/') path += '/';
    if (!path.empty()) FileUtils::createDirectories(path);
    return path;
}

}  // namespace

std::string FileUtils::userDataFolder(const std::string& folder) {
    return xdgFolder("XDG_DATA_HOME", ".local/share", folder, "-data");
}

std::string FileUtils::userConfigFolder(const std::string& folder) {
    return xdgFolder("XDG_CONFIG_HOME", ".config", folder, "-config");
}

std::string FileUtils::userStateFolder(const std::string& folder) {
    return xdgFolder("XDG_STATE_HOME", ".local/state", folder, "-state");
}

std::string FileUtils::getSettingsPath() const { return settingsPath_.empty() ? getWritablePath() : settingsPath_; }

void FileUtils::setSettingsPath(const std::string& dir) { settingsPath_ = asFolder(dir); }

std::string FileUtils::getStatePath() const { return statePath_.empty() ? getWritablePath() : statePath_; }

void FileUtils::setStatePath(const std::string& dir) { statePath_ = asFolder(dir); }

std::string FileUtils::getWritablePath() const {
    // Worked out on the first call and kept, so a later change of working directory does not move
    // the saves. If the working directory cannot be read, the result is "./".
    if (writablePath_.empty()) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        writablePath_ = ec ? std::string(".") : here.string();
        if (writablePath_.back() != '/') writablePath_ += '/';
        createDirectories(writablePath_);
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Absolute, so that a relative --data-dir is never mistaken for a resource name.
    std::error_code ec;
    // An empty dir clears the setting, and the next getWritablePath falls back to the working
    // directory.
    writablePath_ = dir.empty() ? dir : fs::absolute(dir, ec).string();
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
    if (!writablePath_.empty()) createDirectories(writablePath_);
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string tmp = writeTemp(path, data, size);
    if (tmp.empty()) return false;
    // The temporary lies in the same directory, hence normally on the same file system, where
    // rename replaces the target in one step.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        log("cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The result does not depend on this sync: true means that the rename took place.
    // writeFileKeepingBackup instead returns what its commit reports.
    FolderSync::sync(fs::path(path).parent_path().string());
    return true;
}

bool FileUtils::writeFileKeepingBackup(const std::string& path, const std::string& backupPath, const void* data,
                                       size_t size, std::string* why) {
    // The new contents are complete on disk before the current file or its backup is touched, so a
    // full disk here leaves both as they were.
    std::string tmp = writeTemp(path, data, size, why);
    if (tmp.empty()) return false;
    // On a first save there is nothing to keep, and an existing backup stays as it is.
    if (entryExists(path)) {
        // A second name for the current file, then renamed over the backup: the file itself never
        // goes missing. Where hard links are refused, the current file is renamed instead; a crash
        // in the short gap leaves the backup, which loading falls back to.
        std::string link = backupPath + kTempMark + "linked";  // six letters: stale ones are cleaned too
        ::unlink(link.c_str());
        // link refuses a name that exists while rename replaces it, so going through the extra
        // name keeps some backup in place throughout.
        bool linked = ::link(path.c_str(), link.c_str()) == 0 && ::rename(link.c_str(), backupPath.c_str()) == 0;
        if (!linked) {
            ::unlink(link.c_str());
            // Failing to keep a backup is only logged; the save itself goes on.
            if (::rename(path.c_str(), backupPath.c_str()) != 0) {
                log("cannot keep %s as %s: %s", path.c_str(), backupPath.c_str(), std::strerror(errno));
            }
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (why) *why = std::strerror(errno);
        log("cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // A save is told as done only once it lasts (in a browser: once IndexedDB holds it).
    return FolderSync::commit(fs::path(path).parent_path().string(), why);
}

// Renames the file with its contents untouched and returns the new path, or an empty string on
// failure. The time is passed in and written as UTC: 0 gives "<path>.damaged-19700101-000000".
std::string FileUtils::moveAside(const std::string& path, int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    // rename would replace an existing target, so a name already taken within the same second gets
    // "-2", then "-3" and so on.
    for (int n = 2; entryExists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        log("cannot move %s aside: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    FolderSync::sync(fs::path(path).parent_path().string());
    return target;
}

// Names alone decide what goes, so call this only while no write of these files is under way: its
// live temporary would match too. Returns how many were removed, 0 if the folder cannot be opened.
int FileUtils::removeStaleTempFiles(const std::string& dir, const std::vector<std::string>& ownFiles) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!folder) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        if (!isOwnTempName(name, ownFiles)) continue;
        std::string full = joinPath(dir, name);
        struct stat st {};
        // lstat keeps directories and other special entries out; for a link, the link itself is
        // removed and its target is left alone.
        if (::lstat(full.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(full.c_str()) == 0) {
            log("removed %s, left by a write that did not finish", full.c_str());
            ++removed;
        }
    }
    return removed;
}

bool FileUtils::appendToFile(const std::string& path, const std::string& text) {
    // O_APPEND puts each write at the current end of the file. O_NONBLOCK makes the open of a FIFO
    // without a reader fail instead of waiting.
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    FdCloser file{::open(path.c_str(), flags, 0644)};
    if (file.fd < 0) {
        log("cannot append to %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        log("cannot append to %s: not a regular file", path.c_str());
        return false;
    }
    // Goes straight into the file with no temporary and no fsync, so a failure or crash can leave
    // only part of the text there.
    if (!writeAll(file.fd, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        log("cannot append to %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Also false when there was no such file; a link is removed itself, not its target.
bool FileUtils::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool FileUtils::createDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Judged by the error code because create_directories returns false for a folder that already
    // exists, which counts as success here.
    return !ec;
}

}  // namespace engine
