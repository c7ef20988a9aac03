// What of a --db value may be shown: never a PostgreSQL password.
#pragma once

#include <string>

namespace nubo::gateway {

class DatabaseAddress {
public:
    // `db` with the password of a postgresql:// address (the "user:PASSWORD@" part and any
    // "password=" parameter) replaced by "***"; a sqlite: value is returned as it is.
    static std::string redacted(const std::string& db);
    // Overwrites, in place, the password bytes of a postgresql:// address with 'x', so that the process
    // list (/proc/PID/cmdline) no longer shows them; the length stays. Anything else is left alone.
    static void scrubInPlace(char* arg);
};

}  // namespace nubo::gateway
