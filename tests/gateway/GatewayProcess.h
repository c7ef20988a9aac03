// A real nubo-gateway process for a test: started on 127.0.0.1:0, stopped by signal, its log kept.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace gatewaytest {

struct HttpReply {
    int status = 0;  // 0 when the request could not be made
    std::string contentType;
    std::string body;
};

// One GET over a fresh connection to 127.0.0.1:`port`; `target` is sent as it is.
HttpReply httpGet(int port, const std::string& target);

// `bytes` sent as they are over a fresh connection to 127.0.0.1:`port`, and the first reply read.
HttpReply rawRequest(int port, const std::string& bytes);

// A GET sent at once on its own connection, its reply read later: a test can see which of several
// requests in flight was answered first.
class PendingGet {
public:
    PendingGet(int port, const std::string& target);
    ~PendingGet();
    PendingGet(const PendingGet&) = delete;
    PendingGet& operator=(const PendingGet&) = delete;

    // True once any byte of the reply has arrived; never waits.
    bool answered() const;
    // Waits for the whole reply (status 0 when there is none).
    HttpReply wait();

private:
    struct Connection;
    std::unique_ptr<Connection> c_;
};

class GatewayProcess {
public:
    // Runs the gateway with `args` plus --listen 127.0.0.1:0, waits for its "listening on" line.
    // Standard error goes to `logFile`. `ok()` is false when it exited before listening.
    // `wrapper` is a command line that runs the gateway after setting something up (prlimit, setpriv).
    GatewayProcess(const std::vector<std::string>& args, const std::string& logFile,
                   const std::vector<std::string>& wrapper = {});
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    HttpReply get(const std::string& target) const { return httpGet(port_, target); }

    // Sends `sig` and waits: the exit status, or 128 + signal when a signal ended it.
    int stop(int sig);
    void signal(int sig) const;

    // Runs the gateway with `args` to its end (no --listen added), standard error into `logFile` and
    // standard output into `outFile` (dropped when empty); the exit status.
    static int runToEnd(const std::vector<std::string>& args, const std::string& logFile,
                        const std::string& outFile = "", const std::vector<std::string>& wrapper = {});

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string line_;
};

}  // namespace gatewaytest
