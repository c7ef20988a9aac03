// Finding the shipped content folder from where the program is: an installed copy, a build folder in
// a checkout, and neither.
#include "gateway/ContentFolder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using nubo::gateway::ContentFolder;
namespace fs = std::filesystem;

namespace {

void content(const std::string& dir) {
    fs::create_directories(dir);
    std::ofstream(dir + "/ads.json") << "[]";
}

TEST(ContentFolderTest, FindsTheNearestShippedFolderElseTheInstalledOne) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // content folders made under the temporary root
        const char* program;               // the program, under the root
        const char* expected;              // under the root; "" for the installed fallback
    };
    const Case cases[] = {
        {"installed copy", {"usr/share/nubo-gateway/content"}, "usr/sbin/nubo-gateway", "usr/share/nubo-gateway/content"},
        {"own prefix", {"opt/ng/share/nubo-gateway/content"}, "opt/ng/bin/nubo-gateway", "opt/ng/share/nubo-gateway/content"},
        {"build folder in a checkout", {"src/gateway/content"}, "src/build/dev/gateway/nubo-gateway", "src/gateway/content"},
        {"the program's own prefix before a checkout above it",
         {"src/gateway/content", "src/stage/share/nubo-gateway/content"}, "src/stage/sbin/nubo-gateway",
         "src/stage/share/nubo-gateway/content"},
        {"a folder without ads.json is not content", {}, "usr/sbin/nubo-gateway", ""},
    };
    for (const Case& c : cases) {
        testsupport::TempDir root;
        for (const char* f : c.folders) content(root.file(f));
        fs::create_directories(root.file("usr/share/nubo-gateway/content"));  // no ads.json
        const std::string installed = "/configured/share/nubo-gateway/content";
        const std::string expected = *c.expected ? root.file(c.expected) : installed;
        EXPECT_EQ(ContentFolder::find(root.file(c.program), installed), expected) << c.name;
    }
}

TEST(ContentFolderTest, TheBuiltProgramFindsTheCheckoutsFolder) {
    // The test program sits in the build folder inside the checkout, as the gateway does.
    EXPECT_TRUE(ContentFolder::holdsContent(ContentFolder::find()));
    EXPECT_TRUE(fs::equivalent(ContentFolder::find(), NUBO_GATEWAY_CONTENT));
}

}  // namespace
