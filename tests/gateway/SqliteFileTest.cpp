// The SQLite file the gateway is given: a damaged or read-only one is refused at start, and /healthz
// says no once writes stop committing.
#include "GatewayFixture.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace gatewaytest {

namespace fs = std::filesystem;

namespace {

// A gateway file with some accounts in it, closed cleanly (everything checkpointed into the file).
std::string filledDatabase(const testsupport::TempDir& d) {
    std::string file = d.file("db/gateway.sqlite");
    GatewayProcess g({"--db", "sqlite:" + file, "--rate-limit", "0", "--accounts-per-hour", "1000"}, d.file("fill.log"));
    EXPECT_TRUE(g.ok()) << readFile(d.file("fill.log"));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(g.get("/api/gateway.php?api=SUser.getrandom").status, 200) << i;
    EXPECT_EQ(g.stop(SIGTERM), 0) << readFile(d.file("fill.log"));
    return file;
}

}  // namespace

TEST(SqliteFileTest, ADamagedFileIsRefusedAtStart) {
    testsupport::TempDir d;
    std::string file = filledDatabase(d);
    // Every page past the first (the schema) gets a broken b-tree header: opening still works, and so
    // would any query that misses the damage.
    const auto size = fs::file_size(file);
    ASSERT_GT(size, 3u * 4096);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        for (std::uintmax_t page = 1; page * 4096 < size; ++page) {
            f.seekp(static_cast<std::streamoff>(page * 4096));
            f.write("\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 8);
        }
    }
    int status = GatewayProcess::runToEnd({"--db", "sqlite:" + file}, d.file("err"));
    std::string err = readFile(d.file("err"));
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
    EXPECT_NE(err.find("restore it from a backup"), std::string::npos) << err;
}

TEST(SqliteFileTest, AReadOnlyFileIsRefusedAtStart) {
    testsupport::TempDir d;
    std::string file = filledDatabase(d);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root writes any file whatever its mode: then the gateway runs as nobody, in a folder it may
    // write (so only the file itself is read-only, as for an operator who copied it in wrongly).
    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        fs::permissions(d.path(), fs::perms::all);
        fs::permissions(d.file("db"), fs::perms::all);
        for (const auto& e : fs::directory_iterator(d.file("db")))
            if (e.path() != fs::path(file)) fs::permissions(e.path(), fs::perms::all);  // the lock file
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    int status = GatewayProcess::runToEnd({"--db", "sqlite:" + file}, d.file("err"), "", wrapper);
    std::string err = readFile(d.file("err"));
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(file + " is read-only"), std::string::npos) << err;
}

TEST(SqliteFileTest, HealthFailsOnceWritesCannotCommit) {
    testsupport::TempDir d;
    std::unique_ptr<GatewayProcess> g;
    {
        // A nearly full disk for the gateway alone: its write-ahead log soon cannot grow (room for the
        // schema, then a few pushes).
        testsupport::FileSizeLimit full(128 * 1024);
        g = std::make_unique<GatewayProcess>(
            std::vector<std::string>{"--db", "sqlite:" + d.file("gateway.sqlite"), "--rate-limit", "0",
                                     "--accounts-per-hour", "1000", "--no-access-log"},
            d.file("gateway.log"));
    }
    ASSERT_TRUE(g->ok()) << readFile(d.file("gateway.log"));
    EXPECT_EQ(g->get("/healthz").status, 200);
    int status = 200;
    for (int i = 0; i < 200 && status == 200; ++i) status = g->get("/api/gateway.php?api=SUser.getrandom").status;
    ASSERT_EQ(status, 503) << "the log never filled up";
    // Reads still work, but the last write did not commit: not healthy until a write commits again
    // (the probe that this check queued may, with a smaller write, and then health is back).
    EXPECT_EQ(g->get("/healthz").status, 503);
    EXPECT_EQ(g->stop(SIGTERM), 0);
}

}  // namespace gatewaytest
