// libpq calls that never wait longer than their time-out, even on a server that stopped answering.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace nubo::gateway {

// A server that hangs (stopped, or cut off without a reset) leaves a blocking libpq call waiting for
// ever, and the server's own statement_timeout cannot fire in a process that does not run. So every
// statement is sent without blocking and waited for with poll() up to the time-out; past it the
// connection's socket is shut, which fails the call at once and marks the connection bad, so that its
// next use reconnects (with connect_timeout). Connections also get the server-side statement_timeout,
// which ends slow statements in a server that does run.
class PostgresCall {
public:
    struct ResultClear {
        void operator()(pg_result* r) const;
    };
    using Result = std::unique_ptr<pg_result, ResultClear>;

    // A connection to `url` with a connect_timeout of `timeoutSeconds` (unless the address sets its
    // own) and that statement_timeout. Check it with PQstatus; `error` is set when it failed.
    static pg_conn* connect(const std::string& url, int timeoutSeconds, std::string& error);
    // Reconnects a bad connection in place and sets its statement_timeout again; false when it failed.
    static bool reconnect(pg_conn* c, int timeoutSeconds);
    // One statement with bound text parameters. nullptr when it could not be sent or the connection
    // broke; `timedOut` tells a time-out (the connection is then closed) from other failures.
    static Result exec(pg_conn* c, const char* sql, const std::vector<std::string>& params, int timeoutSeconds,
                       bool& timedOut);
    // The same for a statement kept prepared on the connection under `name`: prepared first when
    // `needsPrepare`, which is cleared once the server holds it (the server then parses and plans it
    // once, not on every run). A failed prepare's answer is returned as the statement's.
    static Result execPrepared(pg_conn* c, const std::string& name, const char* sql, bool& needsPrepare,
                               const std::vector<std::string>& params, int timeoutSeconds, bool& timedOut);
    // True when a failure means the database is out of reach (not a fault of the statement): a bad
    // connection, a time-out, or a server that is shutting down or cancelled the statement.
    static bool isOutage(pg_conn* c, const pg_result* r, bool timedOut);

private:
    // Flushes what was sent and collects the last answer, cutting the connection off at the deadline.
    static Result await(pg_conn* c, int timeoutSeconds, bool& timedOut);
};

}  // namespace nubo::gateway
