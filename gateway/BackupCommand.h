// nubo-gateway backup: a consistent copy of a SQLite database, safe while a gateway serves it.
#pragma once

#include <string>
#include <vector>

namespace nubo::gateway {

// `nubo-gateway backup --db sqlite:PATH --to FILE`. SQLite's online backup API copies the database
// as of one moment in a single read transaction, which in WAL mode holds up no writer of the running
// gateway. The copy is written beside FILE under a temporary name, synced and renamed, so FILE is
// either the old one or the whole new copy, readable by its owner only. PostgreSQL databases are
// backed up with pg_dump (docs/gateway.md); given one, the command says so and exits 2.
class BackupCommand {
public:
    // The exit status: 0 done, 1 the copy failed, 2 bad arguments.
    static int run(const std::vector<std::string>& args);
    static bool copySqlite(const std::string& from, const std::string& to, std::string& error);
};

}  // namespace nubo::gateway
