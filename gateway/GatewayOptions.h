// The command line of nubo-gateway.
#pragma once

#include "gateway/GatewayLog.h"
#include "gateway/NetworkRanges.h"

#include <string>
#include <vector>

namespace nubo::gateway {

struct GatewayOptions {
    std::string listen = "127.0.0.1:8320";
    std::string db;       // "sqlite:PATH" or "postgresql://..." ("" until defaults are applied)
    std::string content;  // the content folder
    std::string web;      // the browser build's site folder to serve ("" for none)
    int threads = 0;      // 0: one per core, at most 16
    double rateLimit = 100;    // requests a second per client address (0: no limit)
    int accountsPerHour = 20;  // new accounts per client address
    int dbTimeout = 5;         // seconds a PostgreSQL connection or statement may take
    int dbConnections = 16;    // the PostgreSQL pool, whatever --threads is
    int failedLoginsPerName = 10;     // wrong passwords per name in 15 minutes
    int failedLoginsPerAddress = 30;  // wrong passwords per client address in 15 minutes
    bool accessLog = true;
    GatewayLog::Format logFormat = GatewayLog::Format::text;
    NetworkRanges trustedProxies;                        // none: every peer is the client
    NetworkRanges metricsFrom = NetworkRanges::loopback();  // who may read /metrics
    // The game binary that checks replays: "" until defaults are applied (then the installed one, when
    // found), "none" to check none.
    std::string verifier;
    int verifierWorkers = 2;   // checks run at once
    int verifierQueue = 64;    // checks waiting, past which SReplay.set is answered 503
    int verifierMemory = 768;  // MiB of address space a check may take (0: no limit)
    bool help = false;
    bool showVersion = false;  // -V, --version
    std::string error;    // set when the arguments are bad

    // Reads `args` (without the program name); `defaultContent` is the shipped folder.
    static GatewayOptions parse(const std::vector<std::string>& args, const std::string& defaultContent);
    static const char* usage();
    // The program's version, "MAJOR.MINOR.PATCH".
    static const char* version();
    // The SQLite file used when --db is not given: $XDG_DATA_HOME/nubo-gateway/gateway.sqlite
    // (or ~/.local/share/...).
    static std::string defaultDatabase();
    // The game binary that checks replays when --verifier is not given: nubo-connect beside the
    // program `self`, else the installed one in /usr/games; "" when neither can be run.
    static std::string defaultVerifier(const std::string& self);
};

}  // namespace nubo::gateway
