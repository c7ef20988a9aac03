// nubo-gateway admin: the moderator's commands, on either database, beside running gateways.
#pragma once

#include <string>
#include <vector>

namespace nubo::gateway {

// nubo-gateway admin [--db DB] list normal|endless [N]     the public list, N rows (default 100)
//                              show NAME                   the account, whether banned, its bests and ranks
//                              remove normal|endless NAME  deletes one best score
//                              ban NAME | unban NAME       a banned name leaves every list, its writes
//                                                          and logins are refused; unban brings it back
//                              rename OLD NEW              the account and its scores take the new name
// Every change is recorded with the Unix user who ran it and the time, in the database's
// moderation_log and as a line on standard error. Running gateways notice within a second.
class AdminCommand {
public:
    // The exit status: 0 done, 1 nothing changed (said why) or the database failed, 2 bad arguments.
    static int run(const std::vector<std::string>& args);
    // The Unix user running this process (with the user who ran sudo, when there is one).
    static std::string unixUser();
};

}  // namespace nubo::gateway
