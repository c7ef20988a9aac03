// Command-line parsing and the defaults of nubo-gateway.
#include "gateway/GatewayOptions.h"

#include <getopt.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace nubo::gateway {

namespace {

// Turns the argument list into a GatewayOptions value without printing or exiting: problems come
// back as text in `error`. The parser hands each option getopt_long recognises to one function
// that validates the value and stores it, and the first error ends the scan. Defaults that depend
// on the environment or the machine are filled in after the scan, so a given option wins over
// them. The verifier's default is not among these; it has its own lookup, which needs the
// program's path.
bool parseInt(const std::string& s, int min, int max, int& out) {
    // Nine digits at most keep the sum below within an int: 999999999 fits, so no overflow check
    // is needed. Leading zeros count towards the nine.
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        // Digits only, so signs, spaces and suffixes such as "5s" are refused.
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) return false;
    // Written only on success, so a caller passing an option field directly keeps its old value
    // when the text is bad.
    out = v;
    return true;
}

// HOST:PORT with a host and a decimal port a socket can take; the host itself is resolved at start.
bool validListen(const std::string& v) {
    // The last colon separates the port, so a bracketed IPv6 host works: "[::1]:8320" splits into
    // "[::1]" and "8320". An empty host is refused here, an empty port by parseInt.
    const auto colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int port = 0;
    return parseInt(v.substr(colon + 1), 0, 65535, port);
}

// Long options without a short form get values past any character.
enum Option : int {
    // Starting at 256 also keeps these clear of '?' and ':', which getopt_long returns for errors.
    // A new option needs a value here, a row in the table below and a case in `apply`.
    kListen = 256,
    kDb,
    kContent,
    kThreads,
    kRateLimit,
    kAccountsPerHour,
    kNoAccessLog,
    kFailedPerName,
    kFailedPerAddress,
    kTrustedProxy,
    kMetricsFrom,
    kLogFormat,
    kDbTimeout,
    kDbConnections,
    kWeb,
    kVerifier,
    kVerifierWorkers,
    kVerifierQueue,
    kVerifierMemory,
};

// The null flag field makes getopt_long return the last column as its result. "help" and "version"
// return the letters of their short forms, so both spellings reach the same case. The all-zero row
// ends the table for getopt_long and for the loop in optionName.
const struct option kLongOptions[] = {
    {"listen", required_argument, nullptr, kListen},
    {"db", required_argument, nullptr, kDb},
    {"content", required_argument, nullptr, kContent},
    {"threads", required_argument, nullptr, kThreads},
    {"rate-limit", required_argument, nullptr, kRateLimit},
    {"accounts-per-hour", required_argument, nullptr, kAccountsPerHour},
    {"no-access-log", no_argument, nullptr, kNoAccessLog},
    {"failed-logins-per-name", required_argument, nullptr, kFailedPerName},
    {"failed-logins-per-address", required_argument, nullptr, kFailedPerAddress},
    {"trusted-proxy", required_argument, nullptr, kTrustedProxy},
    {"metrics-from", required_argument, nullptr, kMetricsFrom},
    {"log-format", required_argument, nullptr, kLogFormat},
    {"db-timeout", required_argument, nullptr, kDbTimeout},
    {"db-connections", required_argument, nullptr, kDbConnections},
    {"web", required_argument, nullptr, kWeb},
    {"verifier", required_argument, nullptr, kVerifier},
    {"verifier-workers", required_argument, nullptr, kVerifierWorkers},
    {"verifier-queue", required_argument, nullptr, kVerifierQueue},
    {"verifier-memory", required_argument, nullptr, kVerifierMemory},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "--name" for a long option's value, "-c" for a short one: what the messages call it.
std::string optionName(int val) {
    // Because 'h' and 'V' have rows too, they come out as "--help" and "--version"; the fallback
    // below serves values without a row.
    for (const auto* o = kLongOptions; o->name; ++o)
        if (o->val == val) return std::string("--") + o->name;
    return std::string("-") + static_cast<char>(val);
}

// The option as the user wrote it, without any "=value".
std::string spelled(const char* arg) {
    std::string a(arg ? arg : "");
    // "--bogus=1" becomes "--bogus"; a word that doesn't start with two dashes is kept whole,
    // equals sign included.
    if (auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) a.resize(eq);
    return a;
}

// Stores one option's value or sets `o.error`, which stops the loop in `parse`. `v` is empty for
// an option that takes no value.
void apply(GatewayOptions& o, int opt, const std::string& v) {
    const std::string name = optionName(opt);
    // getopt_long accepts "--db=" as having a value, an empty one, so that case is caught here
    // with the same wording as a value left out altogether. The three exempt options take no
    // value.
    if (v.empty() && opt != kNoAccessLog && opt != 'h' && opt != 'V') {
        o.error = name + " needs a value";
        return;
    }
    switch (opt) {
    case 'h': o.help = true; break;
    case 'V': o.showVersion = true; break;
    case kListen:
        // Only the form is checked; the text is stored whole and nothing is resolved or bound
        // here.
        if (!validListen(v))
            o.error = "--listen wants HOST:PORT with a port from 0 to 65535, got '" + v + "'";
        else
            o.listen = v;
        break;
    case kDb: {
        // "sqlite:" is seven characters long, so a longer value is one that has a path after it.
        bool sqlite = v.starts_with("sqlite:") && v.size() > 7;
        bool pg = v.starts_with("postgresql://") || v.starts_with("postgres://");
        // The message doesn't repeat the value, as the one for --listen does: a connection URI can
        // carry a password.
        if (!sqlite && !pg)
            o.error = "--db wants sqlite:PATH or postgresql://...";
        else
            o.db = v;
        break;
    }
    case kContent: o.content = v; break;
    case kWeb: o.web = v; break;
    // Zero is refused although the field uses it for "one per core"; that choice is made by
    // leaving the option out.
    case kThreads:
        if (!parseInt(v, 1, 256, o.threads)) o.error = "--threads wants a number from 1 to 256";
        break;
    case kRateLimit: {
        // parseInt writes an int while `rateLimit` is a double, hence the local. Zero is a valid
        // value and means no limit.
        int n = 0;
        if (!parseInt(v, 0, 1000000, n)) o.error = "--rate-limit wants a number from 0 to 1000000";
        o.rateLimit = n;
        break;
    }
    case kAccountsPerHour:
        if (!parseInt(v, 1, 1000000, o.accountsPerHour))
            o.error = "--accounts-per-hour wants a number from 1 to 1000000";
        break;
    case kNoAccessLog: o.accessLog = false; break;
    case kFailedPerName:
        if (!parseInt(v, 1, 1000000, o.failedLoginsPerName))
            o.error = "--failed-logins-per-name wants a number from 1 to 1000000";
        break;
    case kFailedPerAddress:
        if (!parseInt(v, 1, 1000000, o.failedLoginsPerAddress))
            o.error = "--failed-logins-per-address wants a number from 1 to 1000000";
        break;
    case kTrustedProxy:
    case kMetricsFrom: {
        std::string why;
        // Both options take the same list syntax, so `opt` picks which field is filled and `name`
        // tells the user which option the parser's reason belongs to.
        if (!NetworkRanges::parse(v, opt == kTrustedProxy ? o.trustedProxies : o.metricsFrom, why))
            o.error = name + ": " + why;
        break;
    }
    case kDbTimeout:
        if (!parseInt(v, 1, 600, o.dbTimeout)) o.error = "--db-timeout wants seconds from 1 to 600";
        break;
    // Taken as it stands, either a path or the word "none"; whether the file can be run is not
    // tested here.
    case kVerifier: o.verifier = v; break;
    case kVerifierWorkers:
        if (!parseInt(v, 1, 64, o.verifierWorkers)) o.error = "--verifier-workers wants a number from 1 to 64";
        break;
    case kVerifierQueue:
        if (!parseInt(v, 1, 100000, o.verifierQueue)) o.error = "--verifier-queue wants a number from 1 to 100000";
        break;
    case kVerifierMemory:
        if (!parseInt(v, 0, 1048576, o.verifierMemory)) o.error = "--verifier-memory wants MiB from 0 to 1048576";
        break;
    case kDbConnections:
        if (!parseInt(v, 1, 1000, o.dbConnections)) o.error = "--db-connections wants a number from 1 to 1000";
        break;
    case kLogFormat:
        if (!GatewayLog::parseFormat(v, o.logFormat)) o.error = "--log-format wants text or json";
        break;
    // Reached when an option has a row in the table but no case in this switch.
    default: o.error = "unknown option"; break;
    }
}

}  // namespace

// One literal with static lifetime, so the caller must not free it. The defaults quoted here are
// plain text, not derived from the fields: "default 5" for --db-timeout repeats `dbTimeout = 5`,
// and both have to change together.
const char* GatewayOptions::usage() {
    return "usage: nubo-gateway [options]\n"
           "  --listen HOST:PORT       where to listen (default 127.0.0.1:8320; port 0 picks a free one)\n"
           "  --db sqlite:PATH         the embedded database file (default\n"
           "                           $XDG_DATA_HOME/nubo-gateway/gateway.sqlite)\n"
           "  --db postgresql://...    a PostgreSQL database (a libpq connection URI)\n"
           "  --db-timeout SECONDS     PostgreSQL: the most a connection or a statement may take (default 5)\n"
           "  --db-connections N       PostgreSQL: the pool's connections, one more for the list marks\n"
           "                           (default 16)\n"
           "  --content DIR            ads.json, promotions.json, hd/ and sd/ (default: the shipped folder)\n"
           "  --web DIR                also serve the browser build's site folder (index.html at /)\n"
           "  --threads N              worker threads (default: one per core, at most 16)\n"
           "  --rate-limit N           requests a second per client address, 0 for none (default 100)\n"
           "  --accounts-per-hour N    new accounts per client address and hour (default 20)\n"
           "  --failed-logins-per-name N     wrong passwords per name in 15 minutes (default 10)\n"
           "  --failed-logins-per-address N  wrong passwords per client address in 15 minutes (default 30)\n"
           "  --trusted-proxy CIDR[,CIDR...] fronts whose X-Forwarded-For or Forwarded names the client\n"
           "                           (default none: the peer is the client)\n"
           "  --metrics-from CIDR[,CIDR...]  who may read GET /metrics (default 127.0.0.0/8,::1)\n"
           "  --verifier BINARY|none   the game binary that checks replays (SReplay.set) by playing\n"
           "                           them; the lists then rank verified scores only (default:\n"
           "                           nubo-connect beside this program or in /usr/games; none: no\n"
           "                           checks, SReplay.set answers 503, the lists rank every score sent)\n"
           "  --verifier-workers N     replays checked at once (default 2)\n"
           "  --verifier-queue N       replays waiting for a check, past which SReplay.set answers 503\n"
           "                           (default 64)\n"
           "  --verifier-memory MIB    address space a check may take, 0 for no limit (default 768)\n"
           "  --log-format text|json   the access log's form (default text)\n"
           "  --no-access-log          no line per request on standard error\n"
           "  -h, --help               this text\n"
           "  -V, --version            the version\n"
           "Options take their value as --opt VALUE or --opt=VALUE; -- ends the options.\n"
           "Prints \"listening on http://HOST:PORT\" when ready. SIGHUP rereads the content folder;\n"
           "SIGTERM or SIGINT finishes the requests in flight and exits 0.\n";
}

const char* GatewayOptions::version() { return NUBO_VERSION; }

std::string GatewayOptions::defaultDatabase() {
    std::string base;
    // A variable that is set but empty counts as unset. With only HOME=/home/user the result is
    // "sqlite:/home/user/.local/share/nubo-gateway/gateway.sqlite"; with neither variable the path
    // is relative to the working directory. No folder is created here.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = ".";
    return "sqlite:" + base + "/nubo-gateway/gateway.sqlite";
}

std::string GatewayOptions::defaultVerifier(const std::string& self) {
    std::vector<std::string> candidates;
    // "/opt/nubo/nubo-gateway" gives "/opt/nubo/nubo-connect". When `self` has no slash its folder
    // is unknown, and just the installed path is tried.
    if (auto slash = self.rfind('/'); slash != std::string::npos) candidates.push_back(self.substr(0, slash + 1) + "nubo-connect");
    candidates.emplace_back("/usr/games/nubo-connect");
    // Order matters: the binary beside the program is preferred to the installed one.
    for (const auto& c : candidates)
        if (::access(c.c_str(), X_OK) == 0) return c;
    return "";
}

GatewayOptions GatewayOptions::parse(const std::vector<std::string>& args, const std::string& defaultContent) {
    GatewayOptions o;
    o.content = defaultContent;
    // getopt_long wants a writable argv with the program name first; these copies live for the call.
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("nubo-gateway");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once `copies` is complete. Adding a string later could move the
    // others, and short strings keep their characters inside the object, so the pointers would
    // dangle.
    for (auto& s : copies) argv.push_back(s.data());
    // The closing null is what getopt_long expects of an argv; `argc` is taken from `copies`, so
    // it doesn't count it.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    // Our own messages instead of getopt's; optind 0 starts a fresh scan.
    opterr = 0;
    // getopt keeps its position in process-wide variables, so without this a second call would
    // resume where the last one stopped. For the same reason two threads must not parse at once.
    optind = 0;
    int opt;
    // The leading "+" stops the scan at the first word that is not an option, and ":" makes a
    // missing value return ':' rather than '?'. Testing the error first means a later option can't
    // overwrite the first message.
    while (o.error.empty() && (opt = getopt_long(argc, argv.data(), "+:hV", kLongOptions, nullptr)) != -1) {
        if (opt == '?') {
            // For a long option `optind` has already moved past the bad word. `optopt` then tells
            // two cases apart: "--help=1" leaves 'h' there and is reported as taking no value,
            // while "--bogus" leaves 0 and is unknown.
            const std::string arg = argv[optind - 1] ? argv[optind - 1] : "";
            if (!arg.starts_with("--"))
                o.error = "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
            else if (optopt != 0)
                o.error = spelled(arg.c_str()) + " takes no value";
            else
                o.error = "unknown option '" + spelled(arg.c_str()) + "'";
        } else if (opt == ':') {
            // `optopt` holds the option's table value, so the message gives the full name even
            // when the user typed an abbreviation.
            o.error = optionName(optopt) + " needs a value";
        } else {
            apply(o, opt, optarg ? optarg : "");
        }
    }
    // `copies` and `argv` share their indexes, program name included, so `optind` can index
    // either. Words after "--" end up here too, since the program takes no positional arguments.
    if (o.error.empty() && optind < argc) o.error = "unexpected argument '" + copies[optind] + "'";
    if (o.db.empty()) o.db = defaultDatabase();
    if (o.threads == 0) {
        // The count may be 0 when the system can't tell, and then 4 is used. Eight cores give 8
        // threads and 32 give 16; the cap doesn't apply to an explicit --threads.
        unsigned hw = std::thread::hardware_concurrency();
        o.threads = static_cast<int>(hw == 0 ? 4 : std::min(hw, 16u));
    }
    return o;
}

}  // namespace nubo::gateway
