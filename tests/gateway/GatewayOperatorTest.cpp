// What an operator relies on around the requests: one process per SQLite file, files only the owner
// can read, and no PostgreSQL password in a log or the process list.
#include "GatewayFixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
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
    std::string name = newAccount(*first);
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
    std::string name = newAccount(*g);
    ASSERT_EQ(push(*g, "NuboNewEndless", name, 5), 1);
    for (const std::string& path : {file, file + "-wal", file + "-shm", file + ".lock"})
        EXPECT_EQ(modeOf(path), 0600u) << path;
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
