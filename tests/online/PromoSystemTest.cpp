/*
 * Drives PromoSystem in a temporary folder set as the writable path, then checks what it reads
 * back, leaves on disk and logs. A record list reaches it either as a plist written by hand and
 * loaded with initPromoSystem, or through saveToWritePaths, which also deletes pictures the new
 * list no longer names. Saving keeps a record only if its picture was first passed to
 * noteDownloaded, so tests that save records make those calls beforehand. Those marks live in the
 * key-value store, so a second PromoSystem on the same store and folder acts like the next start
 * of the game.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "online/PromoSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using nubo::PromoObject;
using nubo::PromoSystem;

namespace {

// The temporary stream is closed at the end of the statement, so the file is complete on disk when
// this returns.
void touch(const std::string& path) { std::ofstream(path) << "png"; }

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The texts are built from the picture's name, so a check can tell whose fields came back: "b.png"
// gives the description "about b.png" and the md5 "md5 b.png".
engine::RefPtr<PromoObject> record(const std::string& img, const std::string& link = "https://example.invalid/x") {
    auto r = PromoObject::create();
    r->promoImg = img;
    r->promoLink = link;
    r->gamename = "game " + img;
    r->des = "about " + img;
    r->md5 = "md5 " + img;
    return r;
}

class PromoSystemTest : public ::testing::Test {
protected:
    // FileUtils is one shared instance, so it is reset before it is pointed at this test's own
    // folder. The folder already exists here, because the fixture's members are built before SetUp
    // runs.
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        engine::FileUtils::getInstance().setWritablePath(data.path());
    }
    // Runs before the fixture's members are destroyed, so the shared instance is not left with
    // this test's folder as its writable path.
    void TearDown() override { engine::FileUtils::getInstance().reset(); }

    // Must stay declared before the store, whose initialiser asks it for a path; members are built
    // in declaration order.
    testsupport::TempDir data;
    engine::UserDefault store{data.file("UserDefault.plist")};
};

}  // namespace

TEST_F(PromoSystemTest, RecordsRoundTripThroughTheFileAndMissingKeysReadEmpty) {
    // The first record has no description and the second has nothing but its picture, which is
    // what the empty-field check below relies on.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>data</key><dict><key>Object</key><array>
<dict><key>gamename</key><string>One</string><key>promo_link</key><string>https://a</string>
<key>promo_img</key><string>one.png</string><key>md5</key><string>m1</string></dict>
<dict><key>promo_img</key><string>two.png</string></dict>
</array></dict></dict></plist>)";
    // No picture is noted as downloaded here, yet both records are read: the download mark is
    // tested when saving and deleting, not when loading.
    std::ofstream(data.file(PromoSystem::kFileName)) << xml;
    PromoSystem promo(store);
    promo.initPromoSystem();
    ASSERT_EQ(promo.getPromotions().size(), 2u);
    const PromoObject& one = *promo.getPromotions().at(0);
    EXPECT_EQ(one.gamename, "One");
    EXPECT_EQ(one.promoLink, "https://a");
    EXPECT_EQ(one.promoImg, "one.png");
    EXPECT_EQ(one.des, "");
    EXPECT_EQ(one.md5, "m1");
    EXPECT_EQ(promo.getPromotions().at(1)->promoImg, "two.png");

    // Without these marks saveToWritePaths would leave both records out. The mark alone is enough,
    // as no picture file is created in this test.
    promo.noteDownloaded("a.png");
    promo.noteDownloaded("b.png");
    promo.saveToWritePaths({record("a.png"), record("b.png")}, PromoSystem::kFileName);
    // A new instance begins without records in memory, so whatever it holds after loading came
    // from the file.
    PromoSystem again(store);
    again.initPromoSystem();
    ASSERT_EQ(again.getPromotions().size(), 2u);
    EXPECT_EQ(again.getPromotions().at(1)->promoImg, "b.png");
    EXPECT_EQ(again.getPromotions().at(1)->des, "about b.png");
    EXPECT_EQ(again.getPromotions().at(1)->md5, "md5 b.png");
}

TEST_F(PromoSystemTest, FilesWithoutRecordsGiveNone) {
    // The bodies fail at different depths: an empty file, a plist without "data", a "data"
    // dictionary without "Object", and text that is not XML.
    for (const char* body : {"", "<plist version=\"1.0\"><dict><key>x</key><string>y</string></dict></plist>",
                             "<plist version=\"1.0\"><dict><key>data</key><dict/></dict></plist>", "not xml"}) {
        std::ofstream(data.file(PromoSystem::kFileName)) << body;
        PromoSystem promo(store);
        promo.initPromoSystem();
        EXPECT_TRUE(promo.getPromotions().empty()) << body;
        // With no records there is nothing to pick from, and the answer is a null pointer, so
        // callers have to test for it.
        EXPECT_EQ(promo.getRandomAds(), nullptr);
    }
}

TEST_F(PromoSystemTest, AFileLargerThanTheCapOrALinkHoldsNoRecords) {
    const std::string one = R"(<dict><key>promo_img</key><string>a.png</string></dict>)";
    // Whole records are appended until the text is past the cap, and the closing tags are added
    // afterwards. The file is therefore well formed, and its size is the one reason left to refuse
    // it.
    std::string body = R"(<plist version="1.0"><dict><key>data</key><dict><key>Object</key><array>)";
    while (body.size() <= PromoSystem::kMaxFileBytes) body += one;
    body += "</array></dict></dict></plist>";
    std::ofstream(data.file(PromoSystem::kFileName)) << body;
    testsupport::LogCapture log;
    PromoSystem large(store);
    large.initPromoSystem();
    EXPECT_TRUE(large.getPromotions().empty());
    EXPECT_TRUE(log.contains("promotion records not read"));

    // The list outside the folder is small and valid, so an empty result can only come from its
    // being reached through a link.
    testsupport::TempDir outside;
    std::ofstream(outside.file("list.plist")) << R"(<plist version="1.0"><dict><key>data</key><dict><key>Object</key>
<array><dict><key>promo_img</key><string>a.png</string></dict></array></dict></dict></plist>)";
    // The oversized file has to go first, since create_symlink throws when the name is already
    // taken.
    std::filesystem::remove(data.file(PromoSystem::kFileName));
    std::filesystem::create_symlink(outside.file("list.plist"), data.file(PromoSystem::kFileName));
    PromoSystem linked(store);
    linked.loaddata(data.file(PromoSystem::kFileName));
    EXPECT_TRUE(linked.getPromotions().empty());
}

TEST_F(PromoSystemTest, RandomPickStaysWithinTheRecords) {
    PromoSystem promo(store);
    for (const char* name : {"only.png", "a.png", "b.png", "c.png"}) promo.noteDownloaded(name);
    promo.saveToWritePaths({record("only.png")}, PromoSystem::kFileName);
    // With a single record every draw must give that same object, so an index one past the end
    // would show up here.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(promo.getRandomAds(), promo.getPromotions().at(0).get());
    promo.saveToWritePaths({record("a.png"), record("b.png"), record("c.png")}, PromoSystem::kFileName);
    std::set<PromoObject*> seen;
    // A fixed seed makes the draws of the drand48 family repeatable. With three records picked
    // evenly, the chance of missing one in 200 draws is about 3 * (2/3)^200, which is practically
    // nil.
    srand48(1);
    for (int i = 0; i < 200; ++i) seen.insert(promo.getRandomAds());
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(PromoSystemTest, ReplacingKeepsPicturesStillNamedAndDeletesTheRest) {
    PromoSystem promo(store);
    for (const char* name : {"keep.png", "old.png", "gone.png"}) {
        touch(data.file(name));
        promo.noteDownloaded(name);
    }
    promo.noteDownloaded("new.png");  // downloaded, then removed by the player
    // Fills the current list. The next save compares its new list with this one to find the
    // pictures to delete.
    promo.saveToWritePaths({record("keep.png"), record("old.png"), record("gone.png")}, PromoSystem::kFileName);

    // Capturing starts after the first save, so the lines examined below belong to the later ones.
    testsupport::LogCapture log;
    // "keep.png" is in both lists and stays; "old.png" and "gone.png" are only in the previous
    // one, so their files and their marks go. "new.png" is accepted although it has no file,
    // because the mark decides and not the disk.
    promo.saveToWritePaths({record("new.png"), record("keep.png")}, PromoSystem::kFileName);
    EXPECT_TRUE(exists(data.file("keep.png")));
    EXPECT_FALSE(exists(data.file("old.png")));
    EXPECT_FALSE(exists(data.file("gone.png")));
    EXPECT_FALSE(promo.isDownloaded("old.png"));
    EXPECT_TRUE(promo.isDownloaded("keep.png"));
    EXPECT_TRUE(log.contains("File successfully deleted plist in promosysytem"));
    EXPECT_TRUE(log.contains("File successfully deleted gone.png"));
    // Last first.
    auto lines = log.lines();
    // Gives the index of the first line equal to the text, or the number of lines when there is
    // none. The previous list was keep, old, gone, and walking it from the end deletes "gone.png"
    // before "old.png".
    auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    EXPECT_LT(at("File successfully deleted gone.png"), at("File successfully deleted old.png"));

    // A picture no longer on disk cannot be deleted: the error is logged, and it is forgotten.
    promo.saveToWritePaths({}, PromoSystem::kFileName);
    EXPECT_TRUE(log.contains("Error deleting file new.png "));
    EXPECT_FALSE(exists(data.file("keep.png")));
    EXPECT_TRUE(promo.getPromotions().empty());
    // Four names were noted. The second save forgot two and the third the other two, including the
    // one whose file was missing, so no mark remains.
    EXPECT_EQ(store.getStringForKey(PromoSystem::kDownloadedKey), "");
}

TEST_F(PromoSystemTest, OnlyPicturesTheGameDownloadedAreRecordedAndDeleted) {
    PromoSystem promo(store);
    // Both pictures exist on disk and differ only in that the first is noted as downloaded.
    touch(data.file("mine.png"));
    touch(data.file("players.png"));
    promo.noteDownloaded("mine.png");
    testsupport::LogCapture log;
    promo.saveToWritePaths({record("mine.png"), record("players.png")}, PromoSystem::kFileName);
    ASSERT_EQ(promo.getPromotions().size(), 1u);
    EXPECT_EQ(promo.getPromotions().at(0)->promoImg, "mine.png");
    EXPECT_TRUE(log.contains("promotion record left out: its picture was not downloaded by the game"));
    // Reading the file again shows that the record was left out of what was written, not just out
    // of the list in memory.
    PromoSystem reread(store);
    reread.initPromoSystem();
    ASSERT_EQ(reread.getPromotions().size(), 1u);

    // A planted list naming every file of the folder, then a new list without them.
    const char* planted = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>data</key><dict><key>Object</key><array>
<dict><key>promo_img</key><string>players.png</string></dict>
<dict><key>promo_img</key><string>UserData.zqd</string></dict>
<dict><key>promo_img</key><string>UserDefault.plist</string></dict>
<dict><key>promo_img</key><string>mine.png</string></dict>
</array></dict></dict></plist>)";
    std::ofstream(data.file(PromoSystem::kFileName)) << planted;
    touch(data.file("UserData.zqd"));
    PromoSystem edited(store);
    edited.initPromoSystem();
    // Index 1 is "UserData.zqd". The file exists, so it is its name, not its absence, that stops
    // it counting as a picture.
    EXPECT_FALSE(PromoSystem::hasPicture(*edited.getPromotions().at(1)));
    // An empty list drops all four planted records, yet one file goes: "mine.png", whose mark this
    // instance finds in the shared store.
    edited.saveToWritePaths({}, PromoSystem::kFileName);
    EXPECT_TRUE(exists(data.file("players.png")));
    EXPECT_TRUE(exists(data.file("UserData.zqd")));
    EXPECT_TRUE(exists(data.file("UserDefault.plist")));
    EXPECT_FALSE(exists(data.file("mine.png")));
}

TEST(PromoNameRuleTest, OnlyPlainFileNamesAreUsed) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Refused are the empty name, "." and "..", anything with a slash or backslash, and control
    // characters, including 0x7f. Leading dots by themselves are fine, so "..png" is accepted.
    const std::vector<Case> cases = {
        {"game.png", true},      {"two words.jpg", true}, {".hidden.png", true}, {"..png", true},
        {"", false},             {".", false},            {"..", false},         {"../up.png", false},
        {"dir/pic.png", false},  {"/abs.png", false},     {"a\\b.png", false},   {std::string("a\nb.png"), false},
        {std::string("a\x7f"), false}, {std::string("tab\t.png"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(PromoSystem::isPlainFileName(c.name), c.plain) << c.name;
}

TEST(PromoNameRuleTest, PicturesOnlyAndNeverANameTheGameKeeps) {
    struct Case {
        std::string name;
        bool picture;
    };
    // A picture name needs a known extension in either case with something before it, and must not
    // begin with the name of a file the game keeps. "userdata.png" passes because "UserData"
    // without ".zqd" is no such name, while "userdata.ZQD.bak.png" is refused whatever its case
    // and ending.
    const std::vector<Case> cases = {
        {"game.png", true},
        {"Game.PNG", true},
        {"two words.jpg", true},
        {"a.jpeg", true},
        {"a.gif", true},
        {"a.webp", true},
        {"userdata.png", true},
        {".png", false},
        {"game", false},
        {"game.png.txt", false},
        {"notes.tmp", false},
        {"draft.txt", false},
        {"../up.png", false},
        {"UserData.zqd", false},
        {"UserData.zqd.bak", false},
        {"UserData.zqd.png", false},
        {"userdata.ZQD.bak.png", false},
        {"UserData.zqd.tmp-abc123.png", false},
        {"UserData.zqd.damaged-20260101-000000.jpg", false},
        {"databaseName.db", false},
        {"databaseName.db.bak", false},
        {"databaseName.db-journal.png", false},
        {"saveQC.plist.png", false},
        {"UserDefault.plist.bak.png", false},
        {"host-services.log.1.png", false},
        {"window-settings.txt.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PromoSystem::isPictureName(c.name), c.picture) << c.name;
}

TEST_F(PromoSystemTest, AnUnplainPictureNameIsNeverShownNorDeleted) {
    std::filesystem::create_directories(data.file("inner"));
    touch(data.file("outside.png"));
    touch(data.file("inner/pic.png"));
    // The writable path moves one level down, so "../outside.png" leads to a file that really
    // exists and would be lost if the name were followed.
    engine::FileUtils::getInstance().setWritablePath(data.file("inner"));
    PromoSystem promo(store);
    // The unplain name is not marked at all, as isDownloaded shows below.
    promo.noteDownloaded("../outside.png");
    promo.noteDownloaded("pic.png");
    EXPECT_FALSE(promo.isDownloaded("../outside.png"));
    EXPECT_FALSE(PromoSystem::hasPicture(*record("../outside.png")));
    EXPECT_EQ(PromoSystem::picturePath(*record("../outside.png")), "");
    promo.saveToWritePaths({record("../outside.png"), record("pic.png")}, PromoSystem::kFileName);
    ASSERT_EQ(promo.getPromotions().size(), 1u);
    EXPECT_TRUE(PromoSystem::hasPicture(*promo.getPromotions().at(0)));

    // Planted in the records' file, the name is still never deleted through.
    std::ofstream(data.file("inner/saveQC.plist")) << R"(<plist version="1.0"><dict><key>data</key><dict>
<key>Object</key><array><dict><key>promo_img</key><string>../outside.png</string></dict>
<dict><key>promo_img</key><string>pic.png</string></dict></array></dict></dict></plist>)";
    // Shares the store with the first instance, so "pic.png" still has its mark. This is why one
    // planted record deletes its file and the other is only logged.
    PromoSystem planted(store);
    planted.initPromoSystem();
    testsupport::LogCapture log;
    planted.saveToWritePaths({}, PromoSystem::kFileName);
    EXPECT_TRUE(exists(data.file("outside.png")));
    EXPECT_FALSE(exists(data.file("inner/pic.png")));
    EXPECT_TRUE(log.contains("promotion picture not deleted: the game did not download it"));
}

TEST_F(PromoSystemTest, LastUpdateMarkIsDecimalTextInTheKeyValueStore) {
    PromoSystem promo(store);
    EXPECT_EQ(promo.getLastTimeUpdate(), 0);
    promo.saveLastTimeUpdate(1700000000);
    // A second store opened on the same file shows that the mark was written to disk by the save,
    // not merely held in memory.
    engine::UserDefault reopened(data.file("UserDefault.plist"));
    EXPECT_EQ(reopened.getStringForKey(PromoSystem::kLastUpdateKey), "1700000000");
    EXPECT_EQ(PromoSystem(reopened).getLastTimeUpdate(), 1700000000);
    // Text that is not a number reads as 0, the same as having no mark.
    reopened.setStringForKey(PromoSystem::kLastUpdateKey, "soon");
    EXPECT_EQ(PromoSystem(reopened).getLastTimeUpdate(), 0);
}
