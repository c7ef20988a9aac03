// What an operator relies on around the requests: one process per SQLite file, files only the owner
// can read, and no PostgreSQL password in a log or the process list.
#include "GatewayFixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace gatewaytest {

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

}  // namespace

using GatewayOperatorTest = GatewayFixture;

TEST_P(GatewayOperatorTest, ASecondGatewayOnOneSqliteFileRefusesToStart) {
    auto first = start();
    ASSERT_TRUE(first->ok());
    Account name = newAccount(*first);
    const std::string err = dir_.file("second.log");
    // The same file, also under another spelling of its path.
    for (const std::string& db : {db(), "sqlite:" + dir_.path() + "./gateway.sqlite"}) {
        EXPECT_EQ(GatewayProcess::runToEnd({"--db", db, "--content", NUBO_GATEWAY_CONTENT, "--listen", "127.0.0.1:0"},
                                           err),
                  2);
        std::string why = readFile(err);
        EXPECT_NE(why.find("gateway.sqlite"), std::string::npos) << why;
        EXPECT_NE(why.find("process " + std::to_string(first->pid())), std::string::npos) << why;
        EXPECT_NE(why.find("nubo-gateway"), std::string::npos) << why;
    }
    EXPECT_EQ(push(*first, "NuboNewNormal", name, 10), 1);  // the first one kept serving
    // The lock goes with the process, however it ends.
    EXPECT_EQ(first->stop(SIGKILL), 128 + SIGKILL);
    auto again = start();
    EXPECT_TRUE(again->ok());
    EXPECT_EQ(again->stop(SIGTERM), 0);
    auto third = start();
    EXPECT_EQ(list(*third, "NuboNewNormal").size(), 1u);
}

TEST_P(GatewayOperatorTest, TheDatabaseAndItsSideFilesAreTheOwnersAlone) {
    const std::string file = db().substr(7);
    {
        // A file left readable by everyone, as an earlier version made it.
        std::ofstream(file).flush();
        ::chmod(file.c_str(), 0644);
    }
    auto g = start();
    Account name = newAccount(*g);
    ASSERT_EQ(push(*g, "NuboNewEndless", name, 5), 1);
    for (const std::string& path : {file, file + "-wal", file + "-shm", file + ".lock"})
        EXPECT_EQ(modeOf(path), 0600u) << path;
}

TEST_P(GatewayOperatorTest, ABackupTakenWhilePushesRunHoldsEveryAcknowledgedScore) {
    std::vector<Account> names;
    auto g = start({"--threads", "8"});
    for (int i = 0; i < 8; ++i) names.push_back(newAccount(*g));
    const std::string copy = dir_.file("backup.sqlite");
    std::map<std::string, long long> before;  // acknowledged before the backup began
    {
        PushLoad load(*g, "NuboNewEndless", names);
        ASSERT_GE(load.waitForAcks(200), 200) << readFile(logFile());
        before = load.answered();
        ASSERT_EQ(GatewayProcess::runToEnd({"backup", "--db", db(), "--to", copy}, dir_.file("backup.log")), 0)
            << readFile(dir_.file("backup.log"));
        EXPECT_GT(load.waitForAcks(0), 200);  // the pushes went on
    }
    EXPECT_EQ(sqliteIntegrity(copy), "ok");
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));  // one self-contained file

    // Restored: a fresh gateway on a fresh folder holding the copy.
    testsupport::TempDir restored;
    std::filesystem::copy_file(copy, restored.file("gateway.sqlite"));
    auto fresh = std::make_unique<GatewayProcess>(
        std::vector<std::string>{"--db", "sqlite:" + restored.file("gateway.sqlite"), "--content", NUBO_GATEWAY_CONTENT,
                                 "--rate-limit", "0"},
        restored.file("gateway.log"));
    ASSERT_TRUE(fresh->ok()) << readFile(restored.file("gateway.log"));
    std::map<std::string, long long> stored;
    for (const auto& [name, score] : list(*fresh, "NuboNewEndless")) stored[name] = score;
    for (const auto& [name, score] : before) EXPECT_GE(stored[name], score) << name;
    EXPECT_EQ(push(*fresh, "NuboNewEndless", names[0], 1000000000), 1);  // and it takes writes
}

TEST_P(GatewayOperatorTest, BackupRefusesWhatItCannotCopy) {
    const std::string err = dir_.file("backup.log");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"backup", "--db", "postgresql://nubo:pw@/gw", "--to", dir_.file("x")}, 2, "pg_dump"},
        {{"backup", "--db", db()}, 2, "--to FILE"},
        {{"backup", "--db", db(), "--to", db().substr(7)}, 1, "replace the database itself"},
        {{"backup", "--db", "sqlite:" + dir_.file("missing.sqlite"), "--to", dir_.file("x")}, 1, "cannot open"},
    };
    auto g = start();  // makes the database the cases name
    for (const Case& c : cases) {
        EXPECT_EQ(GatewayProcess::runToEnd(c.args, err), c.status) << c.says;
        std::string said = readFile(err);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find(":pw@"), std::string::npos) << said;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("x")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("missing.sqlite")));
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayOperatorTest, ::testing::Values(Backend::sqlite), backendName);

class GatewayPasswordTest : public GatewayFixture {};

TEST_P(GatewayPasswordTest, APostgresPasswordIsNeverLoggedNorLeftInTheProcessList) {
    const std::string secret = "Pg5ecretWord";
    std::string url = db();
    std::size_t user = url.find("nubo@");
    ASSERT_NE(user, std::string::npos) << url;
    // The test cluster trusts its socket, so any password connects; libpq takes it from the address.
    std::string withPassword = url.substr(0, user + 4) + ":" + secret + url.substr(user + 4);
    auto g = start({"--db", withPassword});
    ASSERT_TRUE(g->ok());
    std::string cmdline = readFile("/proc/" + std::to_string(g->pid()) + "/cmdline");
    EXPECT_EQ(cmdline.find(secret), std::string::npos);
    EXPECT_NE(cmdline.find("postgresql://nubo:"), std::string::npos);  // the rest stays readable
    newAccount(*g);
    EXPECT_EQ(g->stop(SIGTERM), 0);
    // A database that does not answer: the error names it without the password.
    const std::string err = dir_.file("unreachable.log");
    EXPECT_NE(GatewayProcess::runToEnd({"--db", "postgresql://nubo:" + secret + "@/none?host=" + dir_.path() +
                                                   "nosocket&password=" + secret + "&connect_timeout=2",
                                        "--content", NUBO_GATEWAY_CONTENT, "--listen", "127.0.0.1:0"},
                                       err),
              0);
    std::string log = readFile(logFile()) + readFile(err);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stores, GatewayPasswordTest, ::testing::Values(Backend::postgresql), backendName);

}  // namespace gatewaytest
