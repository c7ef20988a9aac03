// nubo-gateway: the web gateway the game talks to, on SQLite or PostgreSQL.
#include "gateway/AdminCommand.h"
#include "gateway/BackupCommand.h"
#include "gateway/Content.h"
#include "gateway/ContentFolder.h"
#include "gateway/Credentials.h"
#include "gateway/DatabaseAddress.h"
#include "gateway/DatabaseLock.h"
#include "gateway/Gateway.h"
#include "gateway/GatewayOptions.h"
#include "gateway/HttpServer.h"
#include "gateway/Metrics.h"
#include "gateway/TimedStore.h"
#include "gateway/PostgresStore.h"
#include "gateway/SqliteStore.h"
#include "gateway/StaticSite.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace nubo::gateway;

namespace {

std::unique_ptr<GatewayStore> openStore(const GatewayOptions& o, std::string& error) {
    if (o.db.starts_with("sqlite:")) return SqliteStore::open(o.db.substr(7), error);
    return PostgresStore::open(o.db, static_cast<std::size_t>(o.dbConnections), o.dbTimeout, error);
}

// The game binary that checks replays: --verifier, else the installed one; none (with one warning when
// none was found) leaves SReplay.set answering 503 and the lists ranking every score sent.
bool checkReplays(const GatewayOptions& o, Gateway& gateway, const GatewayLog& log, VerifierLimits& limits) {
    if (o.verifier == "none") return true;
    std::string binary = o.verifier;
    if (binary.empty()) {
        std::error_code ec;
        binary = GatewayOptions::defaultVerifier(std::filesystem::read_symlink("/proc/self/exe", ec).string());
        if (binary.empty()) {
            std::fprintf(stderr, "nubo-gateway: warning: no nubo-connect found to check replays (--verifier): "
                                 "SReplay.set answers 503 and the lists rank every score sent\n");
            return true;
        }
    } else if (::access(binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "nubo-gateway: --verifier %s: cannot be run\n", binary.c_str());
        return false;
    }
    // Each check runs in a fresh folder of its own, where a relative name no longer finds the binary.
    std::error_code ec;
    if (auto full = std::filesystem::absolute(binary, ec); !ec) binary = full.lexically_normal().string();
    limits.binary = binary;
    limits.workers = static_cast<std::size_t>(o.verifierWorkers);
    limits.maxQueued = static_cast<std::size_t>(o.verifierQueue);
    limits.memoryBytes = o.verifierMemory == 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(o.verifierMemory) << 20;
    const std::string version = GatewayOptions::version();
    gateway.checkReplays(limits, [log, version](const std::string& event, const std::string& detail) {
        log.event(event, version, detail);
    });
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Everything the gateway writes (the database, its -wal and -shm, backups) is the owner's alone.
    ::umask(077);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Out of the process list once copied; libpq's password file keeps it off the command line at all.
    for (int i = 1; i < argc; ++i) DatabaseAddress::scrubInPlace(argv[i]);
    if (!args.empty() && args[0] == "backup") return BackupCommand::run({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "admin") return AdminCommand::run({args.begin() + 1, args.end()});
    GatewayOptions o = GatewayOptions::parse(args, ContentFolder::find());
    if (!o.error.empty()) {
        std::fprintf(stderr, "nubo-gateway: %s\nTry 'nubo-gateway --help' for more information.\n", o.error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(GatewayOptions::usage(), stdout);
        return 0;
    }
    if (o.showVersion) {
        std::printf("nubo-gateway %s\n", GatewayOptions::version());
        return 0;
    }
    if (!Credentials::init()) {
        std::fprintf(stderr, "nubo-gateway: libsodium did not start\n");
        return 1;
    }
    std::string error;
    std::unique_ptr<DatabaseLock> lock;
    if (o.db.starts_with("sqlite:")) {
        std::filesystem::path file(o.db.substr(7));
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        bool busy = false;
        lock = DatabaseLock::acquire(file.string(), error, busy);
        if (!lock) {
            std::fprintf(stderr, "nubo-gateway: %s\n", error.c_str());
            return busy ? 2 : 1;
        }
    }
    auto content = Content::load(o.content, error);
    if (!content) {
        std::fprintf(stderr, "nubo-gateway: content folder %s: %s\n", o.content.c_str(), error.c_str());
        return 1;
    }
    auto store = openStore(o, error);
    if (!store) {
        std::fprintf(stderr, "nubo-gateway: %s\n", error.c_str());
        return 1;
    }
    GatewayLimits limits;
    limits.requestsPerSecond = o.rateLimit;
    limits.requestBurst = 2 * o.rateLimit;
    limits.accountsPerHour = o.accountsPerHour;
    limits.failedLoginsPerName = o.failedLoginsPerName;
    limits.failedLoginsPerAddress = o.failedLoginsPerAddress;
    Metrics metrics(GatewayOptions::version());
    TimedStore timed(*store, metrics);
    Gateway gateway(timed, limits, GatewayClock::system());
    gateway.setContent(content);
    const GatewayLog log(o.logFormat, o.accessLog);
    const std::string version = GatewayOptions::version();
    VerifierLimits verifier;
    if (!checkReplays(o, gateway, log, verifier)) return 1;

    ServerLimits serverLimits;
    serverLimits.accessLog = o.accessLog;
    serverLimits.logFormat = o.logFormat;
    serverLimits.trustedProxies = o.trustedProxies;
    serverLimits.metricsFrom = o.metricsFrom;
    serverLimits.bodyBytes = verifier.maxReplayBytes;
    // A PostgreSQL pool holds a socket per connection and one for the marks poller; a replay check
    // holds its two pipes while it runs.
    const bool postgres = !o.db.starts_with("sqlite:");
    serverLimits.reservedDescriptors = (postgres ? static_cast<std::size_t>(o.dbConnections) + 1 : 0) +
                                       (verifier.binary.empty() ? 0 : 4 * verifier.workers);
    HttpServer server(gateway, serverLimits, o.threads, &metrics);
    if (!o.web.empty()) {
        auto site = std::make_shared<StaticSite>();
        if (!site->load(o.web, error)) {
            std::fprintf(stderr, "nubo-gateway: %s\n", error.c_str());
            return 1;
        }
        server.setSite(std::move(site));
    }
    if (!server.listen(o.listen, error)) {
        std::fprintf(stderr, "nubo-gateway: %s\n", error.c_str());
        return 1;
    }
    log.event("start", version, "listening on http://" + server.boundAddress());
    std::printf("listening on http://%s\n", server.boundAddress().c_str());
    std::fflush(stdout);
    server.run([&] {
        std::string why;
        if (auto fresh = Content::load(o.content, why)) {
            gateway.setContent(std::move(fresh));
            log.event("reload", version, "");
        } else {
            log.event("reload failed", version, why);
        }
    });
    // The checks already queued run and write their scores; the store's destructor then finishes
    // queued writes and closes the database.
    gateway.finishReplays();
    store.reset();
    log.event("stop", version, "");
    return 0;
}
