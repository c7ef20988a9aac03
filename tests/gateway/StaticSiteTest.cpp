// The browser build's files as nubo-gateway --web serves them: which names are served, their types,
// the gzip copies, the caching rule and the page's policy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gateway/StaticSite.h"

namespace fs = std::filesystem;
using nubo::gateway::StaticSite;

namespace {

class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together give the folder its name, so tests running at the same
        // time in separate processes do not delete each other's files.
        dir_ = fs::temp_directory_path() / ("nubo-site-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        put("index.html", "<!doctype html>");
        put("nubo-connect.0123456789abcdef.wasm", "WASM");
        // Not real gzip data: the text differs from the plain file's so that a reply's body shows
        // which of the two was served.
        put("nubo-connect.0123456789abcdef.wasm.gz", "GZWASM");
        put("page.fedcba9876543210.js", "js");
        // A copy with no plain file beside it, which must not be served under its own name.
        put("lonely.gz", "copy of nothing");
        put("sub/secret.txt", "no");
        put(".hidden", "no");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void put(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
    // Names are matched exactly, case included, and the first match wins. A missing header gives
    // "", the same as an empty one, which is how the gzip test checks that Content-Encoding is
    // absent.
    static std::string header(const StaticSite::Reply& r, const std::string& name) {
        for (auto& [k, v] : r.headers)
            if (k == name) return v;
        return {};
    }

    fs::path dir_;
};

TEST_F(StaticSiteTest, ServesTopFolderNamesOnly) {
    StaticSite site;
    std::string error;
    ASSERT_TRUE(site.load(dir_.string(), error)) << error;
    EXPECT_TRUE(site.serve("/", ""));
    EXPECT_TRUE(site.serve("/index.html", ""));
    // Asked with gzip accepted, so the refusal of the .gz names is not for want of that.
    // "/%69ndex.html" would be index.html if decoded; serve takes the path as it stands.
    for (const char* path : {"/sub/secret.txt", "/sub", "/../index.html", "/.hidden", "/%69ndex.html", "/lonely.gz",
                             "/nubo-connect.0123456789abcdef.wasm.gz", "/missing.js", "index.html", ""}) {
        EXPECT_FALSE(site.serve(path, "gzip")) << path;
    }
    EXPECT_EQ(site.serve("/", "")->body, "<!doctype html>");
}

TEST_F(StaticSiteTest, TypesCachingAndPolicy) {
    StaticSite site;
    std::string error;
    ASSERT_TRUE(site.load(dir_.string(), error)) << error;
    auto index = site.serve("/", "gzip");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->contentType, "text/html; charset=utf-8");
    // The index keeps its name from build to build, so a stored copy could go on naming hashed
    // files that have since been replaced.
    EXPECT_EQ(header(*index, "Cache-Control"), "no-store");
    EXPECT_NE(header(*index, "Content-Security-Policy").find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
    // Without this source the browser runs no inline script or style, so the page has to load its
    // own from files.
    EXPECT_EQ(header(*index, "Content-Security-Policy").find("unsafe-inline"), std::string::npos);
    auto js = site.serve("/page.fedcba9876543210.js", "");
    ASSERT_TRUE(js);
    EXPECT_EQ(js->contentType, "text/javascript; charset=utf-8");
    // One year in seconds (365 * 86400). A hashed name allows it, since changed content is
    // expected under a new name.
    EXPECT_EQ(header(*js, "Cache-Control"), "public, max-age=31536000, immutable");
}

TEST_F(StaticSiteTest, GzipCopyOnlyWhenAccepted) {
    StaticSite site;
    std::string error;
    ASSERT_TRUE(site.load(dir_.string(), error)) << error;
    // Codings are compared as whole words without regard to case, so "gzipped" does not count
    // while "x-gzip" does, as gzip's old alias. A weight of zero, "0" or "0.0", means the client
    // refuses the coding.
    struct Case {
        const char* accept;
        bool gzip;
    } cases[] = {{"", false},          {"gzip", true},           {"br, gzip, deflate", true}, {"GZIP;q=0.5", true},
                 {"gzip;q=0", false},  {"gzip; q=0.0", false},   {"deflate", false},          {"x-gzip", true},
                 {"gzipped", false}};
    for (const Case& c : cases) {
        auto r = site.serve("/nubo-connect.0123456789abcdef.wasm", c.accept);
        ASSERT_TRUE(r) << c.accept;
        EXPECT_EQ(r->contentType, "application/wasm");
        EXPECT_EQ(r->body, c.gzip ? "GZWASM" : "WASM") << c.accept;
        EXPECT_EQ(header(*r, "Content-Encoding"), c.gzip ? "gzip" : "") << c.accept;
        // Expected on the plain reply too: a shared cache must know that the choice hung on
        // Accept-Encoding, or it could hand one client's copy to another that cannot read it.
        EXPECT_EQ(header(*r, "Vary"), "Accept-Encoding");
    }
}

TEST_F(StaticSiteTest, RefusesFolderWithoutIndex) {
    fs::remove(dir_ / "index.html");
    StaticSite site;
    std::string error;
    EXPECT_FALSE(site.load(dir_.string(), error));
    EXPECT_NE(error.find("index.html"), std::string::npos);
    // A folder that does not exist is reported through the return value as well, not thrown.
    EXPECT_FALSE(site.load((dir_ / "nowhere").string(), error));
}

// The hash is exactly 16 hex digits between dots, after a name that is not empty: the refused ones
// have no hash, nothing before it, a "g" in it, and only 15 digits.
TEST(StaticSiteNames, HashedNames) {
    EXPECT_TRUE(StaticSite::isHashedName("a.0123456789abcdef.js"));
    EXPECT_FALSE(StaticSite::isHashedName("index.html"));
    EXPECT_FALSE(StaticSite::isHashedName(".0123456789abcdef.js"));
    EXPECT_FALSE(StaticSite::isHashedName("a.0123456789abcdeg.js"));
    EXPECT_FALSE(StaticSite::isHashedName("a.0123456789abcde.js"));
}

}  // namespace
