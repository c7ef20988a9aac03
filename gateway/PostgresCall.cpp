// Sending, waiting with a deadline, and cutting off a connection that does not answer.
#include "gateway/PostgresCall.h"

#include <libpq-fe.h>

#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace nubo::gateway {

namespace {

using Clock = std::chrono::steady_clock;

bool setStatementTimeout(pg_conn* c, int timeoutSeconds) {
    bool timedOut = false;
    auto r = PostgresCall::exec(c, "SELECT set_config('statement_timeout', $1, false)",
                                {std::to_string(timeoutSeconds * 1000)}, timeoutSeconds, timedOut);
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
}

// Waits until the socket is ready for `events` or the deadline passes; false on the deadline.
bool waitFor(pg_conn* c, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{PQsocket(c), events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // let libpq meet and report the error
    }
}

std::vector<const char*> pointers(const std::vector<std::string>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p.c_str());
    return values;
}

// Shuts the socket: libpq sees the connection end, fails what is pending and marks it bad.
void cutOff(pg_conn* c) {
    ::shutdown(PQsocket(c), SHUT_RDWR);
    PQconsumeInput(c);
    while (PGresult* r = PQgetResult(c)) PQclear(r);
}

}  // namespace

void PostgresCall::ResultClear::operator()(pg_result* r) const { PQclear(r); }

pg_conn* PostgresCall::connect(const std::string& url, int timeoutSeconds, std::string& error) {
    // Ours first, so that a connect_timeout the address sets itself wins.
    std::string timeout = std::to_string(std::max(timeoutSeconds, 2));
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {timeout.c_str(), url.c_str(), nullptr};
    pg_conn* c = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        error = std::string("cannot connect to postgresql: ") + PQerrorMessage(c);
        return c;
    }
    // Notices (e.g. "relation already exists") are not worth a log line each.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    if (!setStatementTimeout(c, timeoutSeconds)) error = std::string("cannot set statement_timeout: ") + PQerrorMessage(c);
    return c;
}

bool PostgresCall::reconnect(pg_conn* c, int timeoutSeconds) {
    PQreset(c);
    return PQstatus(c) == CONNECTION_OK && setStatementTimeout(c, timeoutSeconds);
}

PostgresCall::Result PostgresCall::exec(pg_conn* c, const char* sql, const std::vector<std::string>& params,
                                        int timeoutSeconds, bool& timedOut) {
    timedOut = false;
    if (PQstatus(c) != CONNECTION_OK) return nullptr;
    std::vector<const char*> values = pointers(params);
    if (!PQsendQueryParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        return nullptr;
    return await(c, timeoutSeconds, timedOut);
}

PostgresCall::Result PostgresCall::execPrepared(pg_conn* c, const std::string& name, const char* sql,
                                                bool& needsPrepare, const std::vector<std::string>& params,
                                                int timeoutSeconds, bool& timedOut) {
    timedOut = false;
    if (PQstatus(c) != CONNECTION_OK) return nullptr;
    if (needsPrepare) {
        if (!PQsendPrepare(c, name.c_str(), sql, static_cast<int>(params.size()), nullptr)) return nullptr;
        Result made = await(c, timeoutSeconds, timedOut);
        if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) return made;
        needsPrepare = false;
    }
    std::vector<const char*> values = pointers(params);
    if (!PQsendQueryPrepared(c, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0))
        return nullptr;
    return await(c, timeoutSeconds, timedOut);
}

PostgresCall::Result PostgresCall::await(pg_conn* c, int timeoutSeconds, bool& timedOut) {
    // A little past the server's own statement_timeout, which answers first when the server runs.
    auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds) + std::chrono::seconds(1);
    int flushed;
    while ((flushed = PQflush(c)) == 1) {
        if (!waitFor(c, POLLIN | POLLOUT, deadline)) {
            timedOut = true;
            cutOff(c);
            return nullptr;
        }
        if (!PQconsumeInput(c)) break;
    }
    Result last;
    for (;;) {
        while (PQisBusy(c)) {
            if (!waitFor(c, POLLIN, deadline)) {
                timedOut = true;
                cutOff(c);
                return nullptr;
            }
            if (!PQconsumeInput(c)) break;
        }
        PGresult* r = PQgetResult(c);
        if (!r) break;
        last.reset(r);
    }
    if (flushed < 0 && !last) return nullptr;
    return last;
}

bool PostgresCall::isOutage(pg_conn* c, const pg_result* r, bool timedOut) {
    if (timedOut || PQstatus(c) != CONNECTION_OK || !r) return true;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (!state) return false;
    std::string_view s(state);
    // 08: connection exceptions; 57: operator intervention (shutdown, statement cancelled or timed out);
    // 53: the server ran out of resources (connections, memory, disk).
    return s.starts_with("08") || s.starts_with("57") || s.starts_with("53");
}

}  // namespace nubo::gateway
