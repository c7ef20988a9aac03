// The backup subcommand: argument checks, then the online copy through a temporary file.
#include "gateway/BackupCommand.h"

#include "gateway/DatabaseAddress.h"

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::gateway {

namespace {

// Copies a live SQLite database into a single file with SQLite's online backup. The copy is built
// under a temporary name beside the target, synced, and only then renamed over it, so a run that
// fails earlier leaves the previous backup as it was. The command line part checks the arguments,
// turns PostgreSQL addresses away with a hint, and maps the outcome to status 0, 1 or 2.
const char* const usageText = "usage: nubo-gateway backup --db sqlite:PATH --to FILE\n";

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// The handle gets its owner before the result is checked, because SQLite usually hands one back
// even when opening fails and it must still be closed. It is null only when memory ran out, and
// then the text comes from the code alone.
Connection openDb(const std::string& path, int flags, std::string& error) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection c(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    // Milliseconds: a lock held by another connection is waited for, up to five seconds, before a
    // call reports busy.
    sqlite3_busy_timeout(raw, 5000);
    return c;
}

// fsync of a file or a folder by name; false when it could not be opened or synced.
bool syncPath(const std::string& path, bool folder) {
    // A folder cannot be opened for writing, so it is opened read-only; O_DIRECTORY makes the open
    // fail on anything else.
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool samePlace(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    // Compares with symbolic links and dots resolved, and the target need not exist yet. The error
    // codes are read last, after both calls have set them.
    return std::filesystem::weakly_canonical(a, ec1) == std::filesystem::weakly_canonical(b, ec2) && !ec1 && !ec2;
}

}  // namespace

bool BackupCommand::copySqlite(const std::string& from, const std::string& to, std::string& error) {
    if (samePlace(from, to)) {
        error = "the backup would replace the database itself";
        return false;
    }
    // Without the CREATE flag a mistyped path is an error instead of a new, empty database that
    // would then be backed up.
    Connection source = openDb(from, SQLITE_OPEN_READWRITE, error);
    if (!source) return false;
    std::filesystem::path target(to);
    // Beside the target, so that the rename stays within one file system; the process id keeps two
    // runs at once apart.
    std::string temporary = to + ".partial-" + std::to_string(::getpid());
    std::filesystem::remove(temporary);
    {
        // The block ends before the file is synced and renamed, so that the connection is closed
        // by then.
        Connection dest = openDb(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!dest) return false;
        sqlite3_backup* b = sqlite3_backup_init(dest.get(), "main", source.get(), "main");
        // SQLite reports a failed start on the destination connection, not on the source.
        if (!b) {
            error = std::string("cannot start the backup: ") + sqlite3_errmsg(dest.get());
            std::filesystem::remove(temporary);
            return false;
        }
        // All pages in one step: one read transaction, so the copy is of one moment even while the
        // gateway writes (a copy in several steps would start over after each of its commits).
        int rc = sqlite3_backup_step(b, -1);
        // Finish releases the backup object and has to come before the destination is closed,
        // whether or not the step succeeded.
        sqlite3_backup_finish(b);
        // Only DONE means that every page was copied; a busy or failed step also ends here.
        if (rc != SQLITE_DONE) {
            error = std::string("the backup stopped: ") + sqlite3_errstr(rc);
            dest.reset();
            std::filesystem::remove(temporary);
            return false;
        }
        // A plain file on its own: no -wal beside it to be lost when it is copied elsewhere.
        sqlite3_exec(dest.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR);
    std::error_code ec;
    // The comma expression renames only after a successful sync, then tests ec. Syncing first
    // keeps the final name from pointing at data that has not reached the disk. If the sync
    // failed, ec is clear and the message has no reason.
    if (!syncPath(temporary, false) || (std::filesystem::rename(temporary, target, ec), ec)) {
        error = "cannot put the backup in place at " + to + (ec ? ": " + ec.message() : "");
        std::filesystem::remove(temporary);
        return false;
    }
    // A bare file name such as b.db has no parent path and lives in the current folder.
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Makes the rename itself last through a power loss. Its result is not used, as the backup is
    // already in place.
    syncPath(folder.string(), true);
    return true;
}

int BackupCommand::run(const std::vector<std::string>& args) {
    std::string db, to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Stays null unless the word is one of the two options; a --db or --to in last place has
        // no value and is reported as unknown.
        std::string* into = nullptr;
        std::string value;
        for (auto [name, target] : {std::pair{"--db", &db}, std::pair{"--to", &to}}) {
            std::string n = name;
            if (a == n && i + 1 < args.size()) {
                into = target;
                value = args[++i];
            } else if (a.starts_with(n + "=")) {
                into = target;
                // Skips the name and the equals sign: "--to=x" drops 5 characters and leaves x.
                value = a.substr(n.size() + 1);
            }
        }
        if (a == "--help") {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (!into) {
            std::fprintf(stderr, "nubo-gateway backup: unknown argument '%s'\n%s", a.c_str(), usageText);
            return 2;
        }
        *into = value;
    }
    // Comes before the general check so that a PostgreSQL address gets the pg_dump hint, not the
    // usage text.
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) {
        std::fprintf(stderr,
                     "nubo-gateway backup: %s is a PostgreSQL database; back it up with pg_dump "
                     "(pg_dump --format=custom --file=FILE ...), see docs/gateway.md\n",
                     DatabaseAddress::redacted(db).c_str());
        return 2;
    }
    // A size of 7 is the bare prefix with no path after it.
    if (!db.starts_with("sqlite:") || db.size() == 7 || to.empty()) {
        std::fprintf(stderr, "nubo-gateway backup: --db sqlite:PATH and --to FILE are needed\n%s", usageText);
        return 2;
    }
    std::string error;
    if (!copySqlite(db.substr(7), to, error)) {
        std::fprintf(stderr, "nubo-gateway backup: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "nubo-gateway backup: %s copied to %s\n", db.substr(7).c_str(), to.c_str());
    return 0;
}

}  // namespace nubo::gateway
