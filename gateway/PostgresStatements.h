// The statements kept prepared on one PostgreSQL connection.
#pragma once

#include <map>
#include <string>

namespace nubo::gateway {

// Each statement text the gateway runs gets a name of its own on the connection the first time it
// runs there; `unprepared` until the server holds it under that name. A reconnected connection
// starts a new session that holds none: `forget` then, and each is prepared again on its next run.
// Texts are told apart by address: they are the program's own constants. One connection's, so one
// thread at a time.
class PostgresStatements {
public:
    struct Entry {
        std::string name;
        bool unprepared = true;
    };

    Entry& find(const char* sql);
    void forget();

private:
    std::map<const char*, Entry> bySql_;
};

}  // namespace nubo::gateway
