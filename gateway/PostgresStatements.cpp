// Names of the prepared statements, per connection.
#include "gateway/PostgresStatements.h"

namespace nubo::gateway {

PostgresStatements::Entry& PostgresStatements::find(const char* sql) {
    auto it = bySql_.find(sql);
    if (it != bySql_.end()) return it->second;
    return bySql_.emplace(sql, Entry{"nubo_" + std::to_string(bySql_.size()), true}).first->second;
}

void PostgresStatements::forget() {
    for (auto& [sql, entry] : bySql_) entry.unprepared = true;
}

}  // namespace nubo::gateway
