// Loading the content folder: the shipped sample, the computed md5 and the folders that are refused.
#include "gateway/Content.h"

#include "GatewayFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using nubo::gateway::Content;
namespace fs = std::filesystem;

namespace {

// Builds small content folders on disk, loads them with Content::load and checks the two JSON
// replies and the pictures found by size folder and name. Tests on a temporary folder start from
// sample(), which loads as it stands; those about refusals then break one thing, so a refusal can
// be put down to that change. A refusal is a false result plus a text in error, of which the tests
// compare only the beginning or a part. write() makes missing parent folders and replaces an
// existing file, which lets a test overwrite a sample file.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A folder with one promotion "p.png" (bytes "abc") and one ad object.
void sample(const testsupport::TempDir& d) {
    write(d.file("hd/p.png"), "abc");
    write(d.file("sd/p.png"), "ab");
    write(d.file("ads.json"), R"([{"admob_bannerID": "b1", "campaign": "0", "unknown": "x"}])");
    write(d.file("promotions.json"), R"([{"img": "p.png", "link_qc": "L", "des": "D"}])");
}

}  // namespace

TEST(ContentTest, ShippedSampleHasTwoPromotionsWithPictures) {
    std::string error;
    auto c = Content::load(NUBO_GATEWAY_CONTENT, error);
    ASSERT_TRUE(c) << error;
    Json::Value promos = gatewaytest::parseJson(c->promotionsReply());
    ASSERT_EQ(promos.size(), 2u);
    for (const auto& p : promos) {
        EXPECT_NE(c->picture("hd", p["img"].asString()), nullptr);
        EXPECT_NE(c->picture("sd", p["img"].asString()), nullptr);
        // An MD5 digest is 16 bytes, so 32 hexadecimal characters; the value itself is checked on
        // the sample folder in the next test.
        EXPECT_EQ(p["md5"].asString().size(), 32u);
    }
    EXPECT_EQ(gatewaytest::parseJson(c->adsReply()).size(), 1u);
}

TEST(ContentTest, RepliesCarryMd5OfTheHdPictureAndOnlyTheAdKeys) {
    testsupport::TempDir d;
    sample(d);
    std::string error;
    auto c = Content::load(d.path(), error);
    ASSERT_TRUE(c) << error;
    // The digest is that of "abc", the bytes in hd/; sd/ holds "ab", so hashing the wrong picture
    // would show here. The comparison is of exact text, so key order and the lack of spaces count
    // too.
    EXPECT_EQ(c->promotionsReply(),
              R"([{"des":"D","img":"p.png","link_qc":"L","md5":"900150983cd24fb0d6963f7d28e17f72"}])");
    EXPECT_EQ(c->adsReply(), R"([{"admob_bannerID":"b1","campaign":"0"}])");
    EXPECT_EQ(c->picture("hd", "p.png")->contentType, "image/png");
}

TEST(ContentTest, RefusesBrokenFolders) {
    struct Case {
        const char* file;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"ads.json", "{}", "ads.json is not a JSON array"},
        {"ads.json", "[1]", "ads.json: every element must be an object"},
        {"ads.json", R"([{"campaign": 1}])", "ads.json: \"campaign\" must be a text"},
        {"promotions.json", "[oops", "promotions.json is not a JSON array"},
        {"promotions.json", R"([{"link_qc": "L"}])", "promotions.json: every element must be an object"},
        {"promotions.json", R"([{"img": "gone.png"}])", "promotions.json: picture gone.png is not in both"},
        // Wrong types inside: jsoncpp would throw on reading these as text.
        {"promotions.json", R"([{"img": "p.png", "link_qc": {}}])", "promotions.json: \"link_qc\" and \"des\""},
        {"promotions.json", R"([{"img": "p.png", "des": [1]}])", "promotions.json: \"link_qc\" and \"des\""},
        {"promotions.json", R"([{"img": {"a": 1}}])", "promotions.json: every element must be an object"},
        {"ads.json", R"([{"campaign": {}}])", "ads.json: \"campaign\" must be a text"},
        {"ads.json", R"([{"campaign": [[]]}])", "ads.json: \"campaign\" must be a text"},
    };
    // Each case gets a fresh sample and replaces one file of it, so the other file stays valid and
    // cannot be the cause of the error.
    for (const auto& c : cases) {
        testsupport::TempDir d;
        sample(d);
        write(d.file(c.file), c.text);
        std::string error;
        EXPECT_FALSE(Content::load(d.path(), error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a "starts with" check and
        // the rest of the message may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(ContentTest, ServesOnlyPlainFilesWithPlainNames) {
    testsupport::TempDir d;
    sample(d);
    write(d.file("secret.txt"), "s");
    // The name link.png is as plain as p.png and its target is a regular file, so it has to be
    // kept out for being a link.
    fs::create_symlink(d.file("secret.txt"), d.file("hd/link.png"));
    write(d.file("hd/.hidden.png"), "h");
    write(d.file("hd/sp ace.png"), "x");
    std::string error;
    auto c = Content::load(d.path(), error);
    // Files that may not be served are left out without failing the load.
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->picture("hd", "link.png"), nullptr);
    EXPECT_EQ(c->picture("hd", ".hidden.png"), nullptr);
    EXPECT_EQ(c->picture("hd", "sp ace.png"), nullptr);
    EXPECT_EQ(c->picture("xx", "p.png"), nullptr);
    for (const char* name : {"..", "a..b", "a/b", ".p", "", "a%2e"}) EXPECT_FALSE(Content::plainName(name)) << name;
    for (const char* name : {"p.png", "A-b_c.1.jpg"}) EXPECT_TRUE(Content::plainName(name)) << name;
}

TEST(ContentTest, NestingPastTheReadersLimitIsABadFileNotACrash) {
    for (const char* file : {"ads.json", "promotions.json"}) {
        testsupport::TempDir d;
        sample(d);
        // The brackets balance, so this is well-formed JSON, but 1001 levels is one past jsoncpp's
        // default limit of 1000, where its reader throws. The expected error is the same as for
        // text that does not parse.
        write(d.file(file), std::string(1001, '[') + std::string(1001, ']'));
        std::string error;
        EXPECT_FALSE(Content::load(d.path(), error));
        EXPECT_EQ(error.rfind(std::string(file) + " is not a JSON array", 0), 0u) << error;
    }
}

TEST(ContentTest, LinkedFoldersAndHardLinkedFilesAreNotServed) {
    testsupport::TempDir d;
    sample(d);
    // hd/ a link to a folder elsewhere: nothing in it is served, so the promotion is refused.
    write(d.file("elsewhere/p.png"), "abc");
    // The real folder has to go first, because a link cannot be created under a name that exists.
    fs::remove_all(d.file("hd"));
    fs::create_directory_symlink(d.file("elsewhere"), d.file("hd"));
    std::string error;
    EXPECT_FALSE(Content::load(d.path(), error));
    EXPECT_NE(error.find("picture p.png is not in both"), std::string::npos) << error;

    // A hard link in sd/ to a file outside the folder is a second name of that file: not served.
    testsupport::TempDir h;
    // A second folder is needed because the first no longer loads. Here the load must succeed, as
    // no promotion names secret.png.
    sample(h);
    write(h.file("secret.txt"), "s");
    // A hard link is a regular file to the file system, so a check for symbolic links alone would
    // let it through.
    fs::create_hard_link(h.file("secret.txt"), h.file("sd/secret.png"));
    auto c = Content::load(h.path(), error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->picture("sd", "secret.png"), nullptr);
    EXPECT_NE(c->picture("sd", "p.png"), nullptr);
}
