// Command-line parsing and the defaults of nubo-gateway.
#include "gateway/GatewayOptions.h"

#include <cstdlib>
#include <thread>

namespace nubo::gateway {

namespace {

bool parseInt(const std::string& s, int min, int max, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) return false;
    out = v;
    return true;
}

// HOST:PORT with a host and a decimal port a socket can take; the host itself is resolved at start.
bool validListen(const std::string& v) {
    const auto colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int port = 0;
    return parseInt(v.substr(colon + 1), 0, 65535, port);
}

}  // namespace

const char* GatewayOptions::usage() {
    return "usage: nubo-gateway [options]\n"
           "  --listen HOST:PORT       where to listen (default 127.0.0.1:8320; port 0 picks a free one)\n"
           "  --db sqlite:PATH         the embedded database file (default\n"
           "                           $XDG_DATA_HOME/nubo-gateway/gateway.sqlite)\n"
           "  --db postgresql://...    a PostgreSQL database (a libpq connection URI)\n"
           "  --content DIR            ads.json, promotions.json, hd/ and sd/ (default: the shipped folder)\n"
           "  --web DIR                also serve the browser build's site folder (index.html at /)\n"
           "  --threads N              worker threads (default: one per core, at most 16)\n"
           "  --rate-limit N           requests a second per client address, 0 for none (default 100)\n"
           "  --accounts-per-hour N    new accounts per client address and hour (default 20)\n"
           "  --no-access-log          no line per request on standard error\n"
           "  --help                   this text\n"
           "Prints \"listening on http://HOST:PORT\" when ready. SIGHUP rereads the content folder;\n"
           "SIGTERM or SIGINT finishes the requests in flight and exits 0.\n";
}

std::string GatewayOptions::defaultDatabase() {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = ".";
    return "sqlite:" + base + "/nubo-gateway/gateway.sqlite";
}

GatewayOptions GatewayOptions::parse(const std::vector<std::string>& args, const std::string& defaultContent) {
    GatewayOptions o;
    o.content = defaultContent;
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--web") {
            value(o.web);
        } else if (a == "--listen") {
            if (value(v)) {
                if (!validListen(v))
                    o.error = "--listen wants HOST:PORT with a port from 0 to 65535, got '" + v + "'";
                else
                    o.listen = v;
            }
        } else if (a == "--db") {
            if (value(v)) {
                bool sqlite = v.starts_with("sqlite:") && v.size() > 7;
                bool pg = v.starts_with("postgresql://") || v.starts_with("postgres://");
                if (!sqlite && !pg)
                    o.error = "--db wants sqlite:PATH or postgresql://...";
                else
                    o.db = v;
            }
        } else if (a == "--content") {
            value(o.content);
        } else if (a == "--threads") {
            if (value(v) && !parseInt(v, 1, 256, o.threads)) o.error = "--threads wants a number from 1 to 256";
        } else if (a == "--rate-limit") {
            int n = 0;
            if (value(v) && !parseInt(v, 0, 1000000, n)) o.error = "--rate-limit wants a number from 0 to 1000000";
            o.rateLimit = n;
        } else if (a == "--accounts-per-hour") {
            if (value(v) && !parseInt(v, 1, 1000000, o.accountsPerHour))
                o.error = "--accounts-per-hour wants a number from 1 to 1000000";
        } else if (a == "--no-access-log") {
            o.accessLog = false;
        } else {
            o.error = "unknown option '" + a + "'";
        }
    }
    if (o.db.empty()) o.db = defaultDatabase();
    if (o.threads == 0) {
        unsigned hw = std::thread::hardware_concurrency();
        o.threads = static_cast<int>(hw == 0 ? 4 : std::min(hw, 16u));
    }
    return o;
}

}  // namespace nubo::gateway
